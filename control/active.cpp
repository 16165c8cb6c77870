// The active-file cursor: a highlight moved over the entries of the page in the order they
// are shown. A move draws only the entry that loses the highlight and the one that gets it,
// at their stored positions; the page is drawn first when Up or Down left them one row off.
#include "control/active.h"

#include "control/paging.h"
#include "platform/screen.h"
#include "screen/entry_list.h"

namespace velk {
namespace {

constexpr int16_t moved_left = 100;
constexpr int16_t moved_right = 101;

void start_mode(Program& p) {
    ControlState& c = p.control;
    if (c.active_mode == 0) {
        c.active_mode = 1;
        c.active_index = static_cast<int16_t>(c.top_index - 1);
    }
    if (c.redraw_after_up != 0 || c.redraw_after_down != 0) draw_whole_page(p);
}

// The two moves; true when the highlight moved.
bool move_right(Program& p) {
    ControlState& c = p.control;
    start_mode(p);
    if (c.active_index >= c.end_index - 1) return false;
    if (c.active_index >= c.top_index)
        draw_stored_entry(p, c.active_index, p.table.entries[c.active_index].colour);
    c.active_index = static_cast<int16_t>(c.active_index + 1);
    draw_stored_entry(p, c.active_index, c.colour_cursor);
    return true;
}

bool move_left(Program& p) {
    ControlState& c = p.control;
    start_mode(p);
    if (c.active_index <= c.top_index) return false;
    if (c.active_index < c.end_index)
        draw_stored_entry(p, c.active_index, p.table.entries[c.active_index].colour);
    c.active_index = static_cast<int16_t>(c.active_index - 1);
    draw_stored_entry(p, c.active_index, c.colour_cursor);
    return true;
}

// The direction is turned at the edges of the page so that the pair of moves (or the one
// move) stays on the page.
void choose_direction(Program& p) {
    ControlState& c = p.control;
    if (c.active_index == c.end_index - 1)
        c.last_direction = moved_left;
    else if (c.active_index == c.top_index)
        c.last_direction = moved_right;
}

}  // namespace

bool has_highlight(const Program& p) {
    const ControlState& c = p.control;
    return c.active_mode != 0 && c.active_index >= c.top_index && c.active_index < c.end_index &&
           c.active_index >= 0 && c.active_index < p.table.entry_count;
}

void active_right(Program& p) { move_right(p); }
void active_left(Program& p) { move_left(p); }

void leave_active(Program& p) { p.control.active_mode = 0; }

void left_arrow(Program& p) {
    ControlState& c = p.control;
    // The turn looks at active_index whether or not the mode is on.
    if (c.active_index == c.top_index && c.active_index > 0) {
        c.top_index =
            static_cast<int16_t>(c.top_index > page_size(p) ? c.top_index - page_size(p) : 0);
        fit_page(p);
        c.active_index = c.end_index;
    }
    c.last_direction = moved_left;
    active_left(p);
}

void right_arrow(Program& p) {
    ControlState& c = p.control;
    c.last_direction = moved_right;
    if (c.active_index == c.end_index - 1 && c.active_index < p.table.entry_count - 1) {
        leave_active(p);
        c.top_index = static_cast<int16_t>(next_page_top(p));
        fit_page(p);
    }
    active_right(p);
}

void restore_highlight(Program& p) {
    choose_direction(p);
    // A page of one entry: neither move finds an entry, and nothing is highlighted.
    if (p.control.last_direction == moved_right) {
        move_right(p);
        move_left(p);
    } else {
        move_left(p);
        move_right(p);
    }
}

void move_on_highlight(Program& p) {
    choose_direction(p);
    // A page of one entry: the move finds no entry, and nothing is highlighted.
    if (p.control.last_direction == moved_right) {
        move_right(p);
    } else {
        move_left(p);
    }
}

}  // namespace velk
