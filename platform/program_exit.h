// The one way the program ends: thrown with its exit code and caught by main. The platform
// throws it too, when the terminal refuses or hangs up, so it lives beside the seams.
#pragma once

namespace velk {

// Nothing else is unwound through, so every stop of the program goes through the same door.
struct ProgramExit {
    int code = 0;
};

}  // namespace velk
