// The body of the screen: one page of the file table in two columns of 39-character entry
// lines, and the formatting of one entry line in the current size mode. The page runs down
// the left column from row 2 to the last list row, then down the right column from column 41;
// every drawn entry keeps its position so that the highlight can redraw it in place.
#include "screen/entry_list.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/screen.h"

namespace velk {
namespace {

constexpr int first_list_row = 2;
constexpr int left_area_last_col = 38;
constexpr int right_area_first_col = 40;
constexpr int column_step = 41;
constexpr std::size_t entry_line_length = 39;

// Formats entry `e` for the size mode into `line` (capacity bytes).
void format_entry(const Program& p, const FileEntry& e, char* line, std::size_t capacity) {
    const char* figure = e.size_text;
    switch (p.control.size_mode) {
        case size_mode_waste: figure = e.waste_text; break;
        case size_mode_total: figure = e.total_text; break;
        case size_mode_all: {
            if (e.kind_mark == 'x') {
                std::snprintf(line, capacity, "%-8s %-3s%c %9llu  %8llu  %4.1f", e.name, e.ext,
                              e.flag_char, 0ULL,
                              static_cast<unsigned long long>(p.table.cluster_bytes),
                              static_cast<double>(e.efficiency));
            } else if (e.efficiency < 100.0f) {
                std::snprintf(line, capacity, "%-8s %-3s%c %9s  %8s  %4.1f", e.name, e.ext,
                              e.flag_char, e.size_text, e.waste_text,
                              static_cast<double>(e.efficiency));
            } else {
                // One blank less: the five characters of 100.0 end in the usual column.
                std::snprintf(line, capacity, "%-8s %-3s%c %9s  %8s %4.1f", e.name, e.ext,
                              e.flag_char, e.size_text, e.waste_text,
                              static_cast<double>(e.efficiency));
            }
            return;
        }
        default: break;
    }
    std::snprintf(line, capacity, "%-8s %-3s%c %9s %6s %8s", e.name, e.ext, e.flag_char, figure,
                  e.time_text, e.date_text);
}

}  // namespace

void draw_entry(Program& p, int attr) {
    const int index = p.screen.draw_index;
    if (index < 0 || index >= table_capacity) return;
    char* line = p.screen.entry_line;
    format_entry(p, p.table.entries[index], line, sizeof p.screen.entry_line);
    // A figure too wide for its field never reaches the divider or the other column.
    if (std::strlen(line) > entry_line_length) line[entry_line_length] = '\0';
    if (p.control.lower_case != 0) lower_ascii_in_place(line);
    put_text(p.platform, p.control.bios_output, attr, line);
}

void draw_entry_at(Program& p, int index, int row, int col) {
    FileEntry& e = p.table.entries[index];
    e.row = static_cast<uint8_t>(row);
    e.col = static_cast<uint8_t>(col);
    set_cursor(p.platform, row, col);
    p.screen.draw_index = static_cast<int16_t>(index);
    draw_entry(p, e.colour);
}

void draw_stored_entry(Program& p, int index, int attr) {
    const FileEntry& e = p.table.entries[index];
    set_cursor(p.platform, e.row, e.col);
    p.screen.draw_index = static_cast<int16_t>(index);
    draw_entry(p, attr);
}

void draw_page(Program& p) {
    ControlState& c = p.control;
    ScreenState& s = p.screen;
    const int last_list_row = c.last_row - 4;
    scroll_window(p.platform, first_list_row, 0, last_list_row, left_area_last_col, 0, scroll_up,
                  c.colour_normal);
    scroll_window(p.platform, first_list_row, right_area_first_col, last_list_row,
                  c.screen_width - 1, 0, scroll_up, c.colour_normal);

    if (page_size(p) > p.table.entry_count) c.end_index = p.table.entry_count;

    int row = first_list_row;
    int col = 0;
    s.drawn_count = 0;
    s.draw_index = c.top_index;
    while (s.draw_index < c.end_index && s.draw_index >= 0 && s.draw_index < table_capacity) {
        draw_entry_at(p, s.draw_index, row, col);
        ++s.drawn_count;
        if (++row == last_list_row + 1) {
            row = first_list_row;
            col += column_step;
        }
        ++s.draw_index;
    }
}

}  // namespace velk
