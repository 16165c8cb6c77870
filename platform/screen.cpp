// The text-screen operations: what each BIOS video service achieves on the video memory,
// and the two output paths of text.
#include "platform/screen.h"

#include <cstring>

namespace velk {
namespace {

// Carries out the text-screen operations by storing character and attribute cells in the video
// that the Platform refers to. A start-up function comes first: it takes the mode from the
// adapter, sets the number of rows and keeps the attribute that clearing uses later. The cursor is
// shared state: text and repeated characters start from it, so the drawing functions place it
// before they write and leave it moved. Blanking an area, whether for a clear or a box, is a
// scroll by zero rows.
void bios_write(Platform& p, int row, int col, uint8_t ch, int attr) {
    p.video.store(row * video_cols + col, ch, static_cast<uint8_t>(attr));
}

constexpr int plain_last_row = 24;

// A display that shows fewer rows than the mode has (a 24-row terminal) limits the last row.
int display_last_row(const AdapterInfo& info, int last_row) {
    // A display_rows of 0 or less sets no limit. With 24 rows, a last row of 24 becomes 23.
    if (info.display_rows > 0 && last_row > info.display_rows - 1) return info.display_rows - 1;
    return last_row;
}

}  // namespace

int detect_ega_vga(Platform& p) {
    const AdapterInfo info = p.video.adapter();
    // The vga flag counts only when ega is set too; without ega, video_segment keeps its earlier
    // value.
    if (!info.ega) return 0;
    p.video_segment = info.mono_display ? 0xB000 : 0xB800;
    return info.vga ? 2 : 1;
}

int video_init_full(Platform& p) {
    int last_row = 24;
    const AdapterInfo info = p.video.adapter();
    p.video_mode = static_cast<int16_t>(info.mode);
    p.screen_cols = static_cast<int16_t>(info.cols);
    p.video_segment = info.mode == 7 ? 0xB000 : 0xB800;
    // Called after the segment was chosen by mode, so that on an EGA or VGA the choice by display
    // type replaces it.
    if (detect_ega_vga(p) != 0) {
        const int reported = info.font_last_row;
        // Any other reported value keeps the default of 24.
        if (reported == 24 || reported == 27 || reported == 42 || reported == 49)
            last_row = reported;
    }
    last_row = display_last_row(info, last_row);
    p.video.set_rows(last_row + 1);
    // The attribute under the cursor becomes the one clear_screen_area blanks with, so it must be
    // read before the program draws there.
    p.saved_attr = p.video.cell(p.video.cursor_row, p.video.cursor_col).attr;
    return last_row;
}

// Leaves screen_cols as it was and does not look at the font's row count.
int video_init_plain(Platform& p) {
    const AdapterInfo info = p.video.adapter();
    p.video_mode = static_cast<int16_t>(info.mode);
    p.video_segment = info.mode == 7 ? 0xB000 : 0xB800;
    p.video.set_rows(display_last_row(info, plain_last_row) + 1);
    p.saved_attr = p.video.cell(p.video.cursor_row, p.video.cursor_col).attr;
    return p.video_mode;
}

void set_cursor(Platform& p, int row, int col) {
    // Only the low byte is kept, so 256 becomes 0 and -1 becomes 255.
    p.video.cursor_row = row & 0xFF;
    p.video.cursor_col = col & 0xFF;
}

void get_cursor(Platform& p, int& row, int& col) {
    row = p.video.cursor_row;
    col = p.video.cursor_col;
}

uint16_t hide_cursor(Platform& p) {
    // A second call in a row returns the hidden shape, so the caller must keep the value from the
    // first.
    const uint16_t before = p.video.cursor_shape;
    p.video.cursor_shape = 0x2000;
    return before;
}

void set_cursor_shape(Platform& p, uint16_t shape) { p.video.cursor_shape = shape; }

void scroll_window(Platform& p, int top, int left, int bottom, int right, int count, int direction,
                   int attr) {
    Video& v = p.video;
    // Clipping comes before the height is taken, so count is compared with the visible rows only.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > v.rows() - 1) bottom = v.rows() - 1;
    if (right > video_cols - 1) right = video_cols - 1;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // With count equal to the height, each source row falls outside the window, so both loops
    // below write blanks only.
    if (count <= 0 || count >= height) count = height;
    const uint8_t a = static_cast<uint8_t>(attr);
    if (direction == scroll_down) {
        // Runs from the bottom up so that a row is read before it is overwritten. For rows 5 to 9
        // and count 2, row 9 takes row 7, row 7 takes row 5, and rows 6 and 5 become blank.
        for (int row = bottom; row >= top; --row)
            for (int col = left; col <= right; ++col) {
                const int from = row - count;
                const Cell c = from >= top ? v.cell(from, col) : Cell{' ', a};
                bios_write(p, row, col, c.ch, c.attr);
            }
    } else {
        // The mirror case runs from the top down: for rows 5 to 9 and count 2, row 5 takes row 7,
        // and rows 8 and 9 become blank.
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col) {
                const int from = row + count;
                const Cell c = from <= bottom ? v.cell(from, col) : Cell{' ', a};
                bios_write(p, row, col, c.ch, c.attr);
            }
    }
    v.changed();
}

void clear_screen_area(Platform& p, int last_row, int cols) {
    scroll_window(p, 0, 0, last_row, cols - 1, 0, scroll_up, p.saved_attr);
    set_cursor(p, 0, 0);
}

void put_chars(Platform& p, uint8_t ch, int count, int attr) {
    // Cells are counted on from here without a stop at the row's end, so a longer run continues in
    // the next row.
    const int start = p.video.cursor_row * video_cols + p.video.cursor_col;
    for (int i = 0; i < count; ++i) p.video.store(start + i, ch, static_cast<uint8_t>(attr));
    p.video.changed();
}

void draw_box(Platform& p, int top, int left, int bottom, int right, int fill_attr, int line_attr) {
    // Blanks the whole rectangle, edges included, so it has to come before the frame is drawn.
    scroll_window(p, top, left, bottom, right, 0, scroll_up, fill_attr);
    // Columns between the corners: left 10 and right 20 give 9. A box two columns wide has none
    // and gets corners and sides only.
    const int inner = right - left - 1;
    if (inner > 0) {
        set_cursor(p, top, left + 1);
        put_chars(p, 196, inner, line_attr);
        set_cursor(p, bottom, left + 1);
        put_chars(p, 196, inner, line_attr);
    }
    const int corners[4][3] = {
        {top, left, 218}, {top, right, 191}, {bottom, left, 192}, {bottom, right, 217}};
    for (const auto& c : corners) {
        set_cursor(p, c[0], c[1]);
        put_chars(p, static_cast<uint8_t>(c[2]), 1, line_attr);
    }
    for (int row = top + 1; row <= bottom - 1; ++row) {
        set_cursor(p, row, left);
        put_chars(p, 179, 1, line_attr);
        set_cursor(p, row, right);
        put_chars(p, 179, 1, line_attr);
    }
}

void put_text(Platform& p, int bios, int attr, const char* text) {
    int row = 0;
    int col = 0;
    get_cursor(p, row, col);
    const int length = static_cast<int>(std::strlen(text));
    // An empty text leaves the cursor where it is and reports no change.
    if (length == 0) return;
    const uint8_t a = static_cast<uint8_t>(attr);
    if (bios != 0) {
        // One cell at a time: place the cursor, write one character.
        for (int i = 0; i < length; ++i) {
            set_cursor(p, row, col + i);
            p.video.store(p.video.cursor_row * video_cols + p.video.cursor_col,
                          static_cast<uint8_t>(text[i]), a);
        }
    } else {
        // This path takes its row width from screen_cols, which video_init_full sets, while the
        // path above uses video_cols.
        const int first = row * p.screen_cols + col;
        for (int i = 0; i < length; ++i) p.video.store(first + i, static_cast<uint8_t>(text[i]), a);
    }
    // The column does not wrap: five characters from column 75 leave the cursor at column 80 of
    // the same row.
    set_cursor(p, row, col + length);
    p.video.changed();
}

void put_text_centered(Platform& p, int row, int width, int bios, int attr, const char* text) {
    // An odd remainder goes to the right: width 80 and 11 characters give 69 / 2 = 34, with 35
    // columns left after the text.
    int col = (width - static_cast<int>(std::strlen(text))) / 2;
    if (col < 0) col = 0;  // a text wider than the row starts at its first column
    set_cursor(p, row, col);
    put_text(p, bios, attr, text);
}

int read_key(Platform& p) { return p.video.read_key() & 0xFF; }

void get_date(Platform& p, int16_t& day, int16_t& month, int16_t& year) {
    const DosDate d = p.dos.get_date();
    day = static_cast<int16_t>(d.day);
    month = static_cast<int16_t>(d.month);
    year = static_cast<int16_t>(d.year);
}

uint64_t file_length_of(Platform& p, const char* name) { return p.dos.file_length(name); }

}  // namespace velk
