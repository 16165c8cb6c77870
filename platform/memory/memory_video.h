// The in-memory screen and keyboard for tests: the cells only, an adapter that the test
// chooses, keys from a script, and a console that records what was written and also types
// it into the video memory as the terminal's console does once the program has drawn.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/video.h"

namespace velk {

// Thrown by read_key when the key script has run out, so a test never waits.
struct KeyScriptEnded : std::runtime_error {
    KeyScriptEnded() : std::runtime_error("key script ended") {}
};

class MemoryConsole : public Console {
public:
    explicit MemoryConsole(Video* video = nullptr) : video_(video) {}
    void write(const char* text, std::size_t length) override;
    bool read_line(char* buffer, std::size_t limit) override;

    std::string output;             // everything written, byte for byte
    std::deque<std::string> lines;  // lines that read_line hands out, in order
    int released = 0;               // release_terminal calls, for tests of running programs
    void release_terminal() override { ++released; }

private:
    Video* video_;
};

// A text box as the screen was asked to show it, its texts copied.
struct RecordedTextBox {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::string title;
    std::string hint;
    struct Line {
        std::string label;
        std::string text;
        InfoFit fit = InfoFit::cut_middle;
        int rows = 1;
    };
    std::vector<Line> lines;
};

class MemoryVideo : public Video {
public:
    MemoryVideo() : memory_console(this) {}
    AdapterInfo adapter() override { return adapter_info; }
    int read_key() override;
    void discard_typeahead() override {
        discarded += keys.size();
        keys.clear();
    }
    Console& console() override { return memory_console; }
    // Records the box and, having no screen of its own to show it on, lays it into the cells
    // (its frame as draw_box draws one, a character from 80h up as '?', texts cut at the end
    // of their row), so that a test sees what the box covered and what the program drew
    // there again afterwards.
    void show_text_box(const TextBox& box) override;

    // The text of one row (code page 437 bytes, code 0 as a blank) and its attributes.
    std::string row_text(int row) const;
    std::string row_attrs(int row) const;  // two hex digits per cell

    AdapterInfo adapter_info;
    std::deque<int> keys;  // scan codes still to come
    std::size_t discarded = 0;
    std::vector<RecordedTextBox> text_boxes;  // every box shown, in order
    MemoryConsole memory_console;
};

}  // namespace velk
