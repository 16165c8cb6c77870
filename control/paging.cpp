// Paging of the entry list. Home, End, PgUp and PgDn set a new page and draw it whole; Up and
// Down move the list by one row with the scroll service and draw only the two entries that
// come into view, leaving the stored positions of the others one row off until the next full
// draw (redraw_after_up, redraw_after_down).
#include "control/paging.h"

#include <algorithm>

#include "control/active.h"
#include "platform/screen.h"
#include "screen/entry_list.h"

namespace velk {
namespace {

int fitted_end(const Program& p, int top) {
    return std::min(top + page_size(p), static_cast<int>(p.table.entry_count));
}

// Scrolls both list column areas by one row, the left one first.
void scroll_columns(Program& p, int direction) {
    const ControlState& c = p.control;
    const int bottom = c.last_row - 4;
    scroll_window(p.platform, 2, 0, bottom, 38, 1, direction, c.colour_normal);
    scroll_window(p.platform, 2, 40, bottom, c.screen_width - 1, 1, direction, c.colour_normal);
}

}  // namespace

void draw_whole_page(Program& p) {
    p.control.redraw_after_up = 0;
    p.control.redraw_after_down = 0;
    draw_page(p);
}

void set_page_from_top(Program& p) {
    p.control.top_index = 0;
    p.control.end_index = static_cast<int16_t>(page_size(p));
    draw_whole_page(p);
}

void fit_page(Program& p) {
    p.control.end_index = static_cast<int16_t>(fitted_end(p, p.control.top_index));
    draw_whole_page(p);
}

// drawn_count and end_index - top_index differ only after a short last page was drawn and
// Up then moved the list back; the next page then begins after the last entry shown.
int next_page_top(const Program& p) { return p.control.end_index; }

void page_home(Program& p) {
    if (p.control.top_index == 0) return;
    leave_active(p);
    set_page_from_top(p);
}

void page_end(Program& p) {
    ControlState& c = p.control;
    if (c.end_index == p.table.entry_count) return;
    leave_active(p);
    c.end_index = p.table.entry_count;
    c.top_index = static_cast<int16_t>(std::max(p.table.entry_count - page_size(p), 0));
    draw_whole_page(p);
}

void page_up(Program& p) {
    ControlState& c = p.control;
    if (c.top_index == 0) return;
    leave_active(p);
    c.top_index = static_cast<int16_t>(std::max(c.top_index - page_size(p), 0));
    fit_page(p);
}

void page_down(Program& p) {
    ControlState& c = p.control;
    if (c.end_index == p.table.entry_count) return;
    leave_active(p);
    c.top_index = static_cast<int16_t>(next_page_top(p));
    fit_page(p);
}

void scroll_back_one(Program& p) {
    ControlState& c = p.control;
    if (c.active_mode != 0 || c.top_index <= 0) return;
    c.redraw_after_up = 1;
    c.redraw_after_down = 0;
    c.top_index = static_cast<int16_t>(c.top_index - 1);
    c.end_index = static_cast<int16_t>(fitted_end(p, c.top_index));
    scroll_columns(p, scroll_down);
    const int rows = c.last_row - 5;
    draw_entry_at(p, c.top_index, 2, 0);
    if (c.end_index - c.top_index > rows) {
        // The entry that the scroll pushed out of the bottom of the left column.
        draw_entry_at(p, c.top_index + rows, 2, 41);
    } else {
        scroll_window(p.platform, 2, 40, c.last_row - 4, c.screen_width - 1, 0, scroll_up,
                      c.colour_normal);
    }
}

void scroll_forward_one(Program& p) {
    ControlState& c = p.control;
    if (c.active_mode != 0 || c.end_index >= p.table.entry_count) return;
    c.top_index = static_cast<int16_t>(c.top_index + 1);
    c.end_index = static_cast<int16_t>(fitted_end(p, c.top_index));
    scroll_columns(p, scroll_up);
    // The new last entries of the left and the right column; the page is full, so both exist.
    const int left = c.top_index + c.last_row - 6;
    const int right = c.top_index + page_size(p) - 1;
    if (left < c.end_index) draw_entry_at(p, left, c.last_row - 4, 0);
    if (right < c.end_index) draw_entry_at(p, right, c.last_row - 4, 41);
    c.redraw_after_down = 1;
    c.redraw_after_up = 0;
}

}  // namespace velk
