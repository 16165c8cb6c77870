// The key loop and the key table: one BIOS scan code at a time, recognised by the code alone,
// each running its handler to the end before the next key is read. The handlers of the sort
// keys, the size-column keys and the small keys (case, information page, help, print, user
// command) live here; paging, the highlight and the file actions have files of their own.
#include "control/keys.h"

#include "control/actions.h"
#include "control/active.h"
#include "control/entry_info.h"
#include "control/paging.h"
#include "control/shutdown.h"
#include "listing/listing.h"
#include "platform/screen.h"
#include "screen/entry_list.h"
#include "screen/help.h"
#include "screen/info_lines.h"
#include "screen/title.h"
#include "table/sort.h"

namespace velk {
namespace {

// Runs the sort that a sort_mode value names, forwards or reversed; false for any other.
bool run_sort(Program& p, int mode) {
    switch (mode) {
        case 1:
        case 11: sort_by_name(p); return true;
        case 2:
        case 12: sort_by_size(p); return true;
        case 3:
        case 13: sort_by_ext(p); return true;
        case 4:
        case 14: sort_by_age(p); return true;
        case 5:
        case 15: sort_by_attrib(p); return true;
        case 6:
        case 16: sort_by_efficiency(p); return true;
        default: return false;
    }
}

// N, S, E, A, F and %: a new sort from the first page; the sort in force is not redone.
void sort_key(Program& p, int mode) {
    if (p.control.sort_mode == mode) return;
    p.control.sort_mode = static_cast<int16_t>(mode);
    run_sort(p, mode);
    set_page_from_top(p);
}

void sort_name(Program& p) { sort_key(p, 1); }
void sort_size(Program& p) { sort_key(p, 2); }
void sort_ext(Program& p) { sort_key(p, 3); }
void sort_age(Program& p) { sort_key(p, 4); }
void sort_attrib(Program& p) { sort_key(p, 5); }
void sort_efficiency(Program& p) { sort_key(p, 6); }

// R: the other direction of the sort in force; the page keeps its positions in the table.
void reverse_sort(Program& p) {
    ControlState& c = p.control;
    if (c.sort_mode == 9) return;
    c.sort_mode = static_cast<int16_t>(c.sort_mode < 10 ? c.sort_mode + 10 : c.sort_mode - 10);
    // A value that names no sort sorts nothing; the page drawn below then shows no highlight,
    // so the mode ends with it, as it does through every sort.
    if (!run_sort(p, c.sort_mode)) leave_active(p);
    draw_whole_page(p);
}

// D, W, T and X: the size column shown. D, W and T also drop the sort in force, since the size
// sort orders by the column shown.
void size_key(Program& p, int mode) {
    ControlState& c = p.control;
    if (c.size_mode == mode) return;
    leave_active(p);
    c.size_mode = static_cast<int16_t>(mode);
    draw_title(p);
    if (mode != 4) c.sort_mode = 9;
    draw_whole_page(p);
}

void size_dos(Program& p) { size_key(p, 0); }
void size_waste(Program& p) { size_key(p, 1); }
void size_total(Program& p) { size_key(p, 2); }
void size_all(Program& p) { size_key(p, 4); }

void toggle_case(Program& p) {
    leave_active(p);
    p.control.lower_case = static_cast<int16_t>(p.control.lower_case == 0 ? 1 : 0);
    draw_whole_page(p);
}

void next_info_page(Program& p) {
    int16_t& page = p.screen.info_page;
    page = static_cast<int16_t>(page >= 4 ? 1 : page + 1);
    draw_info_lines(p);
}

void space_key(Program& p) {
    if (p.control.active_mode == 0) return;
    leave_active(p);
    draw_whole_page(p);
}

// Rows 0 to 2 blanked in the frame colour, ready for a clean title.
void blank_title_rows(Program& p) {
    scroll_window(p.platform, 0, 0, 2, p.control.screen_width - 1, 0, 6, p.control.colour_frame);
}

void help_key(Program& p) {
    if (p.control.active_mode == 0) {
        help_page1(p);
        draw_whole_page(p);
        return;
    }
    help_page1(p);
    blank_title_rows(p);
    draw_title(p);
    draw_whole_page(p);
    restore_highlight(p);
}

void print_key(Program& p) {
    if (p.control.active_mode != 0) {
        leave_active(p);
        draw_whole_page(p);
    }
    write_listing(p, 0);
    redraw_divider(p);
}

void user_command_key(Program& p) {
    write_listing(p, 1);
    leave_active(p);
    blank_title_rows(p);
    draw_title(p);
    draw_whole_page(p);
    draw_info_lines(p);
}

void esc_key(Program& p) { shutdown(p); }
void enter_key(Program& p) { change_to_entry(p); }
void del_key(Program& p) { toggle_mark(p); }
void plus_key(Program& p) { toggle_read_only(p); }
void v_key(Program& p) { view_entry(p, 0); }
void i_key(Program& p) { show_entry_info(p); }
void l_key(Program& p) { view_entry(p, 1); }

struct KeyBinding {
    int scan_code;
    void (*handler)(Program&);
};

// Each handler tests its own condition and ignores the key when it does not hold.
constexpr KeyBinding key_table[] = {
    {1, esc_key},          {6, sort_efficiency}, {13, plus_key},
    {15, next_info_page},  {17, size_waste},     {18, sort_ext},
    {19, reverse_sort},    {20, size_total},     {22, user_command_key},
    {23, i_key},           {25, print_key},      {28, enter_key},
    {30, sort_age},        {31, sort_size},      {32, size_dos},
    {33, sort_attrib},     {38, l_key},          {45, size_all},
    {46, toggle_case},     {47, v_key},          {49, sort_name},
    {57, space_key},       {59, help_key},       {71, page_home},
    {72, scroll_back_one}, {73, page_up},        {75, left_arrow},
    {77, right_arrow},     {79, page_end},       {80, scroll_forward_one},
    {81, page_down},       {83, del_key},
};

}  // namespace

void handle_key(Program& p, int scan_code) {
    for (const KeyBinding& binding : key_table) {
        if (binding.scan_code == scan_code) {
            binding.handler(p);
            return;
        }
    }
}

void key_loop(Program& p) {
    for (;;) {
        const int scan_code = read_key(p.platform);
        if (scan_code == 1) shutdown(p);
        handle_key(p, scan_code);
    }
}

}  // namespace velk
