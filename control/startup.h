// Start-up, the first half of main: starting drive and directory, the quick-help texts, the
// settings file velk9cfg.sav, the screen, the command line and the first scan.
#pragma once

#include "state/program.h"

namespace velk {

// Reads the settings file into the eight settings; missing, empty or bad files keep defaults.
void read_settings(Program& p);
// Everything up to the first listing on the screen. May end the program (ProgramExit).
void start_up(Program& p, int argc, const char* const* argv);
// Ends the program: what the stops and the shutdown do last.
[[noreturn]] void end_program(Program& p, int code);

}  // namespace velk
