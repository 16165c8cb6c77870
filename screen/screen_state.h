// Program-wide state of the presentation subsystem: the title path and the listed
// directories, the page drawing indexes, and the bottom information pages.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace velk {

inline constexpr int info_line_room = 81;  // 80 characters and the terminator

struct ScreenState {
    char title_path[path_max] = {};
    int16_t title_ready = 0;
    char list_dir[path_max] = {};
    char first_list_dir[path_max] = {};
    // 0 when the full path of the file pattern did not fit: the title shows the display text
    // and the file actions refuse to act on this listing.
    int16_t title_fits = 1;

    int16_t draw_index = 0;
    int16_t drawn_count = 0;
    char entry_line[64] = {};

    int16_t info_page = 3;
    char info_text[12][info_line_room] = {};
};

}  // namespace velk
