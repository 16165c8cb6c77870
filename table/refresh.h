// The listing refresh that ends every scan: sort, repaint the whole screen, first page,
// disk figures and summary.
#pragma once

#include "state/program.h"

namespace velk {

void show_listing(Program& p);

}  // namespace velk
