// The fixture of the presentation tests: a fresh program over the in-memory screen, a DOS
// whose full-path service answers what the test says, colours that differ from the screen's
// own blank attribute, and helpers that spell out expected rows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "platform/memory/memory_video.h"
#include "state/program.h"
#include "support/null_dos.h"

namespace velk {

// Answers full_path with `answer`; on overflow it fails and leaves the first capacity - 1
// characters, as the real service does.
class PathDos : public NullDos {
public:
    std::string answer = "C:\\*.*";
    std::string asked;
    int calls = 0;
    int full_path(const char* path, char* buffer, std::size_t capacity) override {
        ++calls;
        asked = path;
        const bool fits = answer.size() < capacity;
        const std::size_t n = fits ? answer.size() : capacity - 1;
        std::memcpy(buffer, answer.data(), n);
        buffer[n] = '\0';
        return fits ? 0 : 1;
    }
};

struct ScreenTest : ::testing::Test {
    MemoryVideo video;
    PathDos dos;
    Program p{video, dos};

    ScreenTest() {
        p.control.colour_normal = 0x17;
        p.control.colour_new = 0x1E;
        p.control.colour_frame = 0x1F;
        p.control.colour_marked = 0x4F;
        p.control.colour_cursor = 0x70;
        std::snprintf(p.control.file_spec, path_max, "*.*");
    }

    // A 50-line layout (last_row 49) instead of the 25-line one.
    void use_50_lines() {
        video.set_rows(50);
        p.control.last_row = 49;
    }

    // Fills every cell of the screen with `ch` in attribute 07, so that blanking shows.
    void fill_screen(char ch) {
        for (int i = 0; i < video.rows() * video_cols; ++i)
            video.store(i, static_cast<uint8_t>(ch), 0x07);
    }
};

// Attributes of a row written as runs: "17*39 1F 07*40" is 39 cells of 17, one of 1F and 40
// of 07, in the two-hex-digits-per-cell form of row_attrs.
inline std::string runs(const char* pattern) {
    std::istringstream in(pattern);
    std::string token;
    std::string out;
    while (in >> token) {
        const std::string hex = token.substr(0, 2);
        const int count = token.size() > 3 ? std::stoi(token.substr(3)) : 1;
        for (int i = 0; i < count; ++i) out += hex;
    }
    return out;
}

// `text` followed by `fill` up to 80 columns.
inline std::string padded(const std::string& text, char fill = ' ') {
    return text + std::string(text.size() < 80 ? 80 - text.size() : 0, fill);
}

}  // namespace velk
