// The top of the screen: row 0 holds the program's name, the full path of file_spec (the
// pattern being listed) and the label of the space figure shown; row 1 is a double line with a
// junction above the divider, and the divider separates the two list columns down to the last list
// row. The first title of a directory also works out the full path and the listed directories that
// the file actions, the listing writer and the shutdown build their paths from.
#include "screen/title.h"

#include <cstring>

#include "platform/dos_names.h"
#include "platform/screen.h"
#include "screen/entry_list.h"

namespace velk {
namespace {

constexpr int divider_col = 39;
constexpr uint8_t double_line = 205;
constexpr uint8_t double_line_junction = 209;
constexpr uint8_t single_line = 179;

// The label of each size mode; all are 24 characters, so one covers another exactly.
const char* size_label(int size_mode) {
    switch (size_mode) {
        case size_mode_dos: return " F1: help DOS           ";
        case size_mode_waste: return " F1: help WASTE         ";
        case size_mode_total: return " F1: help TOTAL         ";
        case size_mode_all: return " F1: help SIZE/WASTE/EFF";
        default: return "";
    }
}

// Copies the first `length` characters of `from` into `to` (path_max bytes) with an optional
// backslash after them.
void copy_prefix(char* to, const char* from, std::size_t length, bool with_backslash) {
    if (length > path_max - 2) length = path_max - 2;
    std::memcpy(to, from, length);
    if (with_backslash) to[length++] = '\\';
    to[length] = '\0';
}

// title_path from the full-path service, and the listed directories from it. A full path that
// does not fit leaves only a display text: the title shows it, and title_fits tells the file
// actions not to build paths from this listing.
void compute_title_path(Program& p) {
    ScreenState& s = p.screen;
    s.title_path[0] = '\0';
    const int result = p.platform.dos.full_path(p.control.file_spec, s.title_path, path_max);
    s.title_path[path_max - 1] = '\0';
    s.title_fits = result == 0 ? 1 : 0;
    s.title_ready = 1;

    const char* last_backslash = std::strrchr(s.title_path, '\\');
    const std::size_t before =
        last_backslash == nullptr ? 0 : static_cast<std::size_t>(last_backslash - s.title_path);
    if (last_backslash == nullptr) {
        // Nothing to take a directory from: no entry path can be built.
        s.title_fits = 0;
        s.list_dir[0] = '\0';
    } else {
        copy_prefix(s.list_dir, s.title_path, before, true);
    }
    if (p.control.dir_changed == 0) copy_prefix(s.first_list_dir, s.title_path, before, false);
}

}  // namespace

void draw_divider(Program& p) {
    for (int row = 2; row <= p.control.last_row - 4; ++row) {
        set_cursor(p.platform, row, divider_col);
        put_chars(p.platform, single_line, 1, p.control.colour_frame);
    }
}

void draw_title(Program& p) {
    Platform& pf = p.platform;
    const ControlState& c = p.control;
    set_cursor(pf, 0, 0);
    if (p.screen.title_ready == 0) compute_title_path(p);

    set_cursor(pf, 0, 0);
    put_text(pf, c.bios_output, c.colour_frame, "VELK 9.1 ");
    upper_ascii_in_place(p.screen.title_path);
    put_text(pf, c.bios_output, c.colour_frame, p.screen.title_path);
    put_text(pf, c.bios_output, c.colour_new, size_label(c.size_mode));

    // The double line also covers whatever of a long title ran on past column 79.
    set_cursor(pf, 1, 0);
    put_chars(pf, double_line, c.screen_width, c.colour_frame);
    set_cursor(pf, 1, divider_col);
    put_chars(pf, double_line_junction, 1, c.colour_frame);
    draw_divider(p);
}

void redraw_divider(Program& p) {
    draw_divider(p);
    draw_page(p);
}

}  // namespace velk
