// The shutdown that Esc runs: the deletion question, back to the first listed directory and
// to the starting drive and directory, the cursor shown again, exit code 0.
#pragma once

#include "state/program.h"

namespace velk {

[[noreturn]] void shutdown(Program& p);

}  // namespace velk
