// The command-line options that are answered before start-up, without a terminal:
// --help and /? print the usage, --version the program's name and version. Each counts only
// as the one argument, so a file of that name is still listed through a path (./--help).
#pragma once

namespace velk {

// The text that the command line asks for, or nullptr when it asks for a listing.
const char* option_answer(int argc, const char* const* argv);

// Prints that text on standard output and gives true, with the exit code to end with in
// `exit_code`: 0, or 1 when standard output could not take the whole text (velk --help
// >/dev/full). False, printing nothing and leaving `exit_code` alone, when the command line
// asks for a listing.
bool answer_option(int argc, const char* const* argv, int& exit_code);

}  // namespace velk
