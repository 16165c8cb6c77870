// The host's own standard output and error, for the answers that the program gives before it
// sets up its screen and its DOS (--help, --version, an unknown option): bytes go out exactly
// as given, so a pipe gets plain LF line ends and a terminal in its normal mode shows them as
// usual.
#pragma once

namespace velk {

// Writes the whole text to file descriptor 1; false when it could not all be written.
bool write_host_stdout(const char* text);
// The same on file descriptor 2.
bool write_host_stderr(const char* text);

}  // namespace velk
