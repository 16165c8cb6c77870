// The active-file cursor: a highlight moved over the page by the arrows.
#pragma once

#include "state/program.h"

namespace velk {

void active_right(Program& p);
void active_left(Program& p);
void leave_active(Program& p);
// Puts the highlight back on the same entry after the whole screen was drawn again.
void restore_highlight(Program& p);
// After an outside program and the full redraw: the highlight goes on by one move in the
// direction of the latest arrow, turning back at the edge of the page.
void move_on_highlight(Program& p);
// True when the mode is on and an entry of the page has the highlight.
bool has_highlight(const Program& p);

// The handlers of the left and right arrow keys, with their page turns.
void left_arrow(Program& p);
void right_arrow(Program& p);

}  // namespace velk
