// The one way the program ends: thrown with its exit code and caught by main. The platform
// throws it too, when the terminal refuses or hangs up, so it lives beside the seams.
#pragma once

namespace velk {

// Nothing else is unwound through, so every stop of the program goes through the same door.
struct ProgramExit {
    int code = 0;
};

// The exit codes: the normal end (Esc, --help, --version), a failure (nothing to list, no
// usable terminal, output that could not be written), and a command line that is wrong.
inline constexpr int exit_normal = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

}  // namespace velk
