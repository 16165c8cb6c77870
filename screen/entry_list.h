// The two-column entry list: a whole page, and one entry line in the current size mode.
#pragma once

#include "state/program.h"

namespace velk {

void draw_page(Program& p);
// Formats the entry at draw_index and writes it at the cursor in `attr`.
void draw_entry(Program& p, int attr);
// Draws entry `index` at `row`, `col` in its own colour and records the position.
void draw_entry_at(Program& p, int index, int row, int col);
// Draws entry `index` at the position where the page last drew it, in `attr`.
void draw_stored_entry(Program& p, int index, int attr);

}  // namespace velk
