// The I key: in active mode, a box of what the drive can tell about the highlighted entry
// beyond its DOS name (on the host its Linux name, path, type, sizes, owner, permissions and
// time), until a key is pressed.
#pragma once

#include "state/program.h"

namespace velk {

void show_entry_info(Program& p);

}  // namespace velk
