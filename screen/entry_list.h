// The two-column entry list: a whole page, and one entry line in the current size mode.
#pragma once

#include "state/program.h"

namespace velk {

void draw_page(Program& p);
// Formats the entry at draw_index and writes it at the cursor in `attr`.
void draw_entry(Program& p, int attr);

}  // namespace velk
