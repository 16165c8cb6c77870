// The terminal renderer: from what the terminal shows and what the video memory holds to the
// bytes that make the terminal show the video memory. Only cells that differ are sent (blank
// cells with the same background count as equal), in code page 437 glyphs as UTF-8, with the
// PC colours as ANSI colours or, on a truecolour terminal, as the exact VGA colours. Pure: it
// writes nothing itself.
#pragma once

#include <array>
#include <string>

#include "platform/video.h"

namespace velk {

enum class ColourMode { ansi16, truecolour };

// What the terminal shows, as far as the renderer knows it.
struct TerminalImage {
    std::array<Cell, video_cols * video_max_rows> cells{};
    bool valid = false;   // false: unknown, so every cell is sent
    int sgr = -1;         // the attribute the terminal's SGR state stands at; -1 unknown
    int cursor_row = -1;  // where the terminal's cursor stands; -1 unknown
    int cursor_col = -1;
    int cursor_visible = -1;  // 1 shown, 0 hidden, -1 unknown
};

// What the terminal should show.
struct Frame {
    const Cell* cells = nullptr;  // rows * 80, row after row
    int rows = 25;
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = false;
};

// Appends to `out` the bytes that turn `shown` into `wanted`, and updates `shown` to match.
void render(TerminalImage& shown, const Frame& wanted, ColourMode mode, std::string& out);

// The terminal after clearing in black (SGR 0;40, erase): blank cells, SGR state unknown.
void set_cleared(TerminalImage& shown);

// Two cells look the same: equal, or both blank with the same background.
bool cells_look_equal(Cell a, Cell b);

// The SGR parameters of a PC attribute, as sent from a reset state ("0;5;31;44" and such).
void append_sgr(int from_attr, int to_attr, bool blank, ColourMode mode, std::string& out);

}  // namespace velk
