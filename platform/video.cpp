// The video memory shared by both screen implementations: cell storage, the row count of the
// emulated mode, and the BIOS teletype that console output uses.
#include "platform/video.h"

namespace velk {

void Video::set_rows(int rows) {
    if (rows < 1) rows = 1;
    if (rows > video_max_rows) rows = video_max_rows;
    rows_ = rows;
}

void Video::store(int index, uint8_t ch, uint8_t attr) {
    if (index < 0 || index >= rows_ * video_cols) return;
    cells_[index] = Cell{ch, attr};
    ++generation_;
}

void Video::teletype(char c) {
    const int last = rows_ - 1;
    if (cursor_row > last) cursor_row = last;
    if (cursor_col > video_cols - 1) cursor_col = video_cols - 1;
    // One row down; at the bottom the whole grid scrolls up and the freed row takes the
    // attribute of the cell under the cursor.
    auto line_feed = [&] {
        if (cursor_row < last) {
            ++cursor_row;
            return;
        }
        const uint8_t attr = cells_[last * video_cols + cursor_col].attr;
        for (int i = 0; i < last * video_cols; ++i) cells_[i] = cells_[i + video_cols];
        for (int i = 0; i < video_cols; ++i) cells_[last * video_cols + i] = Cell{' ', attr};
        ++generation_;
    };
    switch (c) {
        case '\r': cursor_col = 0; break;
        case '\n': line_feed(); break;
        case '\b':
            if (cursor_col > 0) --cursor_col;
            break;
        default: {
            const int index = cursor_row * video_cols + cursor_col;
            store(index, static_cast<uint8_t>(c), cells_[index].attr);
            // After column 79 the cursor wraps at once, as the BIOS teletype does.
            if (++cursor_col == video_cols) {
                cursor_col = 0;
                line_feed();
            }
            break;
        }
    }
    changed();
}

}  // namespace velk
