// The command-line options, answered before start-up and without a terminal: -h, --help and
// /? print the usage, -V and --version the program's name and version, each only as the one
// argument; --listing as the first argument asks for the listing on standard output. Any
// other argument that begins with '-' is an unknown option, so a file of such a name is
// listed through a path (./-x).
#pragma once

namespace velk {

// The text that the command line asks for, or nullptr when it asks for a listing.
const char* option_answer(int argc, const char* const* argv);

// The first argument that begins with '-' and is no option in its place, or nullptr. A known
// option with arguments too many counts as an option (the command line then has too many
// parameters); after --listing every argument is a file pattern or unknown.
const char* unknown_option(int argc, const char* const* argv);

// True when the command line is --listing [ARG...].
bool asks_for_listing(int argc, const char* const* argv);

// Answers the options: the text on standard output, with the exit code in `exit_code` 0, or
// 1 when standard output could not take the whole text (velk --help >/dev/full); an unknown
// option on standard error with exit code 2. False, printing nothing and leaving `exit_code`
// alone, when the command line asks for a listing.
bool answer_option(int argc, const char* const* argv, int& exit_code);

}  // namespace velk
