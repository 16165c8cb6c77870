// Program-wide state of the control subsystem: the eight settings and what start-up sets,
// the paging indexes and modes of the key loop, the active-file cursor and the file actions.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "state/modes.h"

namespace velk {

struct ControlState {
    // Settings, with their built-in defaults.
    int16_t colour_normal = 7;
    int16_t colour_new = 14;
    int16_t colour_frame = 15;
    int16_t date_style = 3;
    int16_t fixed_rows = 1;
    int16_t sort_mode = sort_mode_none;
    int16_t colour_marked = 1;
    int16_t colour_cursor = 0x70;

    // Set by start-up.
    int16_t start_drive = 0;
    char start_dir[81] = {};
    int16_t bios_output = 1;
    int16_t lower_case = 0;
    int16_t last_row = 24;
    int16_t screen_width = 80;
    uint16_t saved_cursor_shape = 0x0607;
    uint16_t start_cursor_shape = 0x0607;
    char file_spec[path_max] = {};
    int16_t arg_drive = 0;
    int16_t has_wildcard = 0;

    // Given before start-up by whoever starts the program: the DOS path of the settings file
    // in the user's configuration directory, read when the current directory has no entry of
    // that name (empty: none), and whether the run only writes the listing to standard output,
    // with no screen and no keys.
    char user_settings_file[path_max] = {};
    int16_t listing_only = 0;

    // Key loop and paging.
    int16_t top_index = 0;
    int16_t end_index = 0;
    int16_t redraw_after_up = 0;
    int16_t redraw_after_down = 0;
    int16_t size_mode = size_mode_dos;

    // Active-file cursor.
    int16_t active_mode = 0;
    int16_t active_index = 0;
    int16_t last_direction = 100;

    // File actions.
    char entry_path[path_max] = {};
    char shell_command[path_max] = {};
    int16_t dir_changed = 0;
};

}  // namespace velk
