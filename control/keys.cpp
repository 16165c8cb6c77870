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
#include "platform/scan_codes.h"
#include "platform/screen.h"
#include "screen/entry_list.h"
#include "screen/help.h"
#include "screen/info_lines.h"
#include "screen/title.h"
#include "table/sort.h"

namespace velk {
namespace {

// N, S, E, A, F and %: a new sort from the first page; the sort in force is not redone.
void sort_key(Program& p, int mode) {
    if (p.control.sort_mode == mode) return;
    p.control.sort_mode = static_cast<int16_t>(mode);
    apply_sort(p);
    set_page_from_top(p);
}

void sort_name(Program& p) { sort_key(p, sort_mode_name); }
void sort_size(Program& p) { sort_key(p, sort_mode_size); }
void sort_ext(Program& p) { sort_key(p, sort_mode_ext); }
void sort_age(Program& p) { sort_key(p, sort_mode_age); }
void sort_attrib(Program& p) { sort_key(p, sort_mode_attrib); }
void sort_efficiency(Program& p) { sort_key(p, sort_mode_efficiency); }

// R: the other direction of the sort in force; the page keeps its positions in the table.
void reverse_sort(Program& p) {
    ControlState& c = p.control;
    if (c.sort_mode == sort_mode_none) return;
    c.sort_mode = static_cast<int16_t>(c.sort_mode < sort_reversed ? c.sort_mode + sort_reversed
                                                                   : c.sort_mode - sort_reversed);
    // A value that names no sort sorts nothing; the page drawn below then shows no highlight,
    // so the mode ends with it, as it does through every sort.
    if (!apply_sort(p)) leave_active(p);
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
    if (mode != size_mode_all) c.sort_mode = sort_mode_none;
    draw_whole_page(p);
}

void size_dos(Program& p) { size_key(p, size_mode_dos); }
void size_waste(Program& p) { size_key(p, size_mode_waste); }
void size_total(Program& p) { size_key(p, size_mode_total); }
void size_all(Program& p) { size_key(p, size_mode_all); }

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
    scroll_window(p.platform, 0, 0, 2, p.control.screen_width - 1, 0, scroll_up,
                  p.control.colour_frame);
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
    write_listing(p, ListingPurpose::print);
    redraw_divider(p);
}

void user_command_key(Program& p) {
    write_listing(p, ListingPurpose::user_command);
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
void v_key(Program& p) { view_entry(p, Viewer::oclo); }
void l_key(Program& p) { view_entry(p, Viewer::list); }
void i_key(Program& p) { show_entry_info(p); }

struct KeyBinding {
    int scan_code;
    void (*handler)(Program&);
};

// Each handler tests its own condition and ignores the key when it does not hold.
constexpr KeyBinding key_table[] = {
    {k_esc, esc_key},
    {k_percent, sort_efficiency},
    {k_plus, plus_key},
    {k_tab, next_info_page},
    {k_w, size_waste},
    {k_e, sort_ext},
    {k_r, reverse_sort},
    {k_t, size_total},
    {k_u, user_command_key},
    {k_i, i_key},
    {k_p, print_key},
    {k_enter, enter_key},
    {k_a, sort_age},
    {k_s, sort_size},
    {k_d, size_dos},
    {k_f, sort_attrib},
    {k_l, l_key},
    {k_x, size_all},
    {k_c, toggle_case},
    {k_v, v_key},
    {k_n, sort_name},
    {k_space, space_key},
    {k_f1, help_key},
    {k_home, page_home},
    {k_up, scroll_back_one},
    {k_pgup, page_up},
    {k_left, left_arrow},
    {k_right, right_arrow},
    {k_end, page_end},
    {k_down, scroll_forward_one},
    {k_pgdn, page_down},
    {k_del, del_key},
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
        if (scan_code == k_esc) shutdown(p);
        handle_key(p, scan_code);
    }
}

}  // namespace velk
