// The active-file cursor: a highlight moved over the page by the arrows.
#pragma once

#include "control/program.h"

namespace velk {

void active_right(Program& p);
void active_left(Program& p);
void leave_active(Program& p);
// Puts the highlight back on the same entry after the whole screen was drawn again.
void restore_highlight(Program& p);

}  // namespace velk
