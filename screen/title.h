// The title bar, the double line and the divider between the two list columns; the first
// title of a directory also works out title_path, list_dir and first_list_dir.
#pragma once

#include "state/program.h"

namespace velk {

void draw_title(Program& p);
// The divider again, then the whole page.
void redraw_divider(Program& p);
// Only the divider: 179 in column 39 of every list row (the help boxes cover it too).
void draw_divider(Program& p);

}  // namespace velk
