// A run that only writes the listing to standard output (velk --listing [ARG]): start-up
// with no screen and no keys, then the same listing that the p key writes to a file.
#pragma once

#include "state/program.h"

namespace velk {

// Runs start-up with this command line (argv[0] stands for the program's name) and writes the
// listing into `out`, a text file already open on standard output, which it closes. The exit
// code: that of a stop of start-up, 0 when the whole listing went out, 1 when it did not.
int list_to_standard_output(Program& p, int argc, const char* const* argv, TextHandle out);

}  // namespace velk
