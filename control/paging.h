// Paging of the entry list: which table entries form the page and how the page moves, with
// the one-row scroll of Up and Down that draws only the two entries that newly appear.
#pragma once

#include "state/program.h"

namespace velk {

// The page drawn in full; the stored entry positions are exact again afterwards.
void draw_whole_page(Program& p);
// top_index 0 and end_index page_size, then the page is drawn.
void set_page_from_top(Program& p);
// end_index from top_index and the page size, then the page is drawn.
void fit_page(Program& p);
// Where the next page begins: right after the last entry shown.
int next_page_top(const Program& p);

void page_home(Program& p);
void page_end(Program& p);
void page_up(Program& p);
void page_down(Program& p);
void scroll_back_one(Program& p);     // Up
void scroll_forward_one(Program& p);  // Down

}  // namespace velk
