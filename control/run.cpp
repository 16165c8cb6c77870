// The whole program run over the real platform. Until the start-up lands this only starts
// and ends.
#include "control/run.h"

namespace velk {

int run_velk(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}

}  // namespace velk
