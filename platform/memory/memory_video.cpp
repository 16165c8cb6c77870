// The in-memory screen and keyboard used by tests.
#include "platform/memory/memory_video.h"

#include <cstdio>
#include <cstring>

namespace velk {

// Plays the screen, keyboard and console from plain containers: input is taken from the front of
// queues that the test fills, and output is both recorded and drawn into the cells. Console text
// goes into `output` and then, when a video is attached, through its teletype one character at a
// time. A text box is likewise stored as a copy before it is painted, and the row readers turn the
// cells back into strings to compare.
void MemoryConsole::write(const char* text, std::size_t length) {
    output.append(text, length);
    if (video_ != nullptr)
        for (std::size_t i = 0; i < length; ++i) video_->teletype(text[i]);
}

bool MemoryConsole::read_line(char* buffer, std::size_t limit) {
    if (lines.empty()) return false;
    std::string line = lines.front();
    lines.pop_front();
    // The line has already left the queue, so one that is too long is used up and the next call
    // gets the line after it.
    if (line.size() > limit) return false;
    // The terminating zero is copied too: with a limit of 8, an eight-character line writes nine
    // bytes, so the buffer must hold limit + 1.
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    // The echo goes to the video alone, so `output` holds no typed input.
    if (video_ != nullptr)
        for (char c : line) video_->teletype(c);
    return true;
}

int MemoryVideo::read_key() {
    if (keys.empty()) throw KeyScriptEnded();
    const int key = keys.front();
    keys.pop_front();
    return key;
}

void MemoryVideo::show_text_box(const TextBox& box) {
    RecordedTextBox r;
    r.top = box.top;
    r.left = box.left;
    r.bottom = box.bottom;
    r.right = box.right;
    r.title = box.title;
    r.hint = box.hint;
    for (int i = 0; i < box.count && i < text_box_max_lines; ++i)
        r.lines.push_back(
            {box.lines[i].label, box.lines[i].text, box.lines[i].fit, box.lines[i].rows});
    text_boxes.push_back(r);

    const auto put = [&](int row, int col, uint8_t ch, int attr) {
        // Cells off the screen are dropped one by one, so a box that overlaps an edge still shows
        // its visible part.
        if (row < 0 || row >= rows() || col < 0 || col >= video_cols) return;
        store(row * video_cols + col, ch, static_cast<uint8_t>(attr));
    };
    // Text from `col` up to column `end` (exclusive); a byte from 80h up shows as '?', and the
    // continuation bytes of a UTF-8 sequence take no column.
    const auto put_text = [&](int row, int col, int end, const std::string& text, int attr) {
        for (unsigned char c : text) {
            if (col >= end) return;
            if (c >= 0x80 && c < 0xC0) continue;
            put(row, col++, c >= 0x80 ? '?' : c, attr);
        }
    };
    const auto centred = [&](int row, const std::string& text, int attr) {
        const int width = box.right - box.left - 1;
        // With left 10 and right 31 the width is 20, so a six-byte text starts at 11 + 7 = 18. A
        // text wider than the box is moved to the first inner column below.
        const int col = box.left + 1 + (width - static_cast<int>(text.size())) / 2;
        put_text(row, col < box.left + 1 ? box.left + 1 : col, box.right, text, attr);
    };
    for (int row = box.top; row <= box.bottom; ++row)
        for (int col = box.left; col <= box.right; ++col) {
            const bool top_or_bottom = row == box.top || row == box.bottom;
            const bool side = col == box.left || col == box.right;
            uint8_t ch = ' ';
            if (top_or_bottom && side)
                ch = row == box.top ? (col == box.left ? 218 : 191) : (col == box.left ? 192 : 217);
            else if (top_or_bottom)
                ch = 196;
            else if (side)
                ch = 179;
            put(row, col, ch, (top_or_bottom || side) ? box.frame_attr : box.fill_attr);
        }
    centred(box.top + 1, r.title, box.label_attr);
    int row = box.top + 2;
    for (const RecordedTextBox::Line& line : r.lines) {
        put_text(row, box.left + 2, box.right, line.label, box.label_attr);
        // Painted after the label, so it overwrites a label longer than label_width; its end
        // leaves one blank column before the frame.
        put_text(row, box.left + 2 + box.label_width, box.right - 1, line.text, box.fill_attr);
        row += line.rows;
    }
    centred(box.bottom - 1, r.hint, box.label_attr);
    changed();
}

std::string MemoryVideo::row_text(int row) const {
    std::string s;
    for (int col = 0; col < video_cols; ++col) {
        const uint8_t ch = cell(row, col).ch;
        s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return s;
}

// Column c has its two digits at offset 2 * c.
std::string MemoryVideo::row_attrs(int row) const {
    std::string s;
    char hex[3];
    for (int col = 0; col < video_cols; ++col) {
        std::snprintf(hex, sizeof hex, "%02X", cell(row, col).attr);
        s += hex;
    }
    return s;
}

}  // namespace velk
