// The whole program run over the real platform: the terminal and the host filesystem.
#pragma once

namespace velk {

int run_velk(int argc, char** argv);

}  // namespace velk
