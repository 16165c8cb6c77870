// The key loop, the second half of main, with the key table, paging, the one-row scroll of
// Up and Down, the sort and size-column keys and the small keys.
#pragma once

#include "state/program.h"

namespace velk {

// Runs until Esc ends the program (ProgramExit).
[[noreturn]] void key_loop(Program& p);
// Runs the handler of one scan code.
void handle_key(Program& p, int scan_code);

}  // namespace velk
