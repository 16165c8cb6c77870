// The command-line options that are answered before start-up, without a terminal:
// --help and /? print the usage, --version the program's name and version. Each counts only
// as the one argument, so a file of that name is still listed through a path (./--help).
#pragma once

namespace velk {

// The text that the command line asks for, or nullptr when it asks for a listing.
const char* option_answer(int argc, const char* const* argv);

// Prints that text on standard output and gives true (the caller then ends with exit code 0);
// false, printing nothing, when the command line is not one of the options.
bool answer_option(int argc, const char* const* argv);

}  // namespace velk
