// The program's text-screen and keyboard operations over the video seam: start-up and row
// detection, the cursor and its shape, blanking and scrolling areas, repeated characters,
// boxes, text on both output paths (through the BIOS one cell at a time, or straight into the
// video memory), centred text, keys, today's date and a file's length.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace velk {

// Direct-path start-up with row detection; gives the last usable row (24, 27, 42 or 49; 23
// on a display of 24 rows).
int video_init_full(Platform& p);
// BIOS-path start-up without row detection (25 rows, 24 on a display of 24 rows); gives the
// video mode.
int video_init_plain(Platform& p);
// 0 neither EGA nor VGA, 1 EGA, 2 VGA; sets video_segment from the adapter's answer.
int detect_ega_vga(Platform& p);

void set_cursor(Platform& p, int row, int col);
void get_cursor(Platform& p, int& row, int& col);
// Hides the cursor and gives the shape in force before.
uint16_t hide_cursor(Platform& p);
void set_cursor_shape(Platform& p, uint16_t shape);

// The BIOS scroll directions (the function numbers of the video service).
inline constexpr int scroll_up = 6;
inline constexpr int scroll_down = 7;
// Scrolls the rectangle by `count` rows, up or down; count 0 blanks it.
void scroll_window(Platform& p, int top, int left, int bottom, int right, int count, int direction,
                   int attr);
// Blanks rows 0..last_row, columns 0..cols-1 in saved_attr; cursor to 0,0.
void clear_screen_area(Platform& p, int last_row, int cols);
// Writes `ch` `count` times from the cursor rightwards; the cursor stays.
void put_chars(Platform& p, uint8_t ch, int count, int attr);
void draw_box(Platform& p, int top, int left, int bottom, int right, int fill_attr, int line_attr);
// Writes the text from the cursor and leaves the cursor just after it.
void put_text(Platform& p, int bios, int attr, const char* text);
void put_text_centered(Platform& p, int row, int width, int bios, int attr, const char* text);

int read_key(Platform& p);
void get_date(Platform& p, int16_t& day, int16_t& month, int16_t& year);
uint64_t file_length_of(Platform& p, const char* name);

}  // namespace velk
