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
    switch (c) {
        case '\r':
            cursor_col = 0;
            break;
        case '\n':
            if (cursor_row < last) {
                ++cursor_row;
            } else {
                for (int i = 0; i < last * video_cols; ++i) cells_[i] = cells_[i + video_cols];
                const uint8_t attr = cells_[last * video_cols].attr;
                for (int i = 0; i < video_cols; ++i) cells_[last * video_cols + i] = Cell{' ', attr};
                ++generation_;
            }
            break;
        case '\b':
            if (cursor_col > 0) --cursor_col;
            break;
        default: {
            if (cursor_col >= video_cols) {
                cursor_col = 0;
                teletype('\n');
            }
            const int index = cursor_row * video_cols + cursor_col;
            if (index >= 0 && index < rows_ * video_cols)
                store(index, static_cast<uint8_t>(c), cells_[index].attr);
            ++cursor_col;
            break;
        }
    }
    changed();
}

}  // namespace velk
