// The in-memory screen and keyboard used by tests.
#include "platform/memory/memory_video.h"

#include <cstdio>
#include <cstring>

namespace velk {

void MemoryConsole::write(const char* text, std::size_t length) {
    output.append(text, length);
    if (video_ != nullptr)
        for (std::size_t i = 0; i < length; ++i) video_->teletype(text[i]);
}

bool MemoryConsole::read_line(char* buffer, std::size_t limit) {
    if (lines.empty()) return false;
    std::string line = lines.front();
    lines.pop_front();
    if (line.size() > limit) return false;
    std::memcpy(buffer, line.c_str(), line.size() + 1);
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

std::string MemoryVideo::row_text(int row) const {
    std::string s;
    for (int col = 0; col < video_cols; ++col) {
        const uint8_t ch = cell(row, col).ch;
        s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return s;
}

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
