// The terminal renderer: from what the terminal shows and what the video memory holds to the
// bytes that make the terminal show the video memory. Only cells that differ are sent (blank
// cells with the same background count as equal), in code page 437 glyphs as UTF-8 (or, for
// a terminal whose character set is not UTF-8, in ASCII and the DEC line-drawing set), with
// the PC colours as ANSI colours, on a truecolour terminal as the exact VGA colours, or
// without colour as a monochrome adapter shows them. Pure: it writes nothing itself.
#pragma once

#include <array>
#include <string>

#include "platform/video.h"

namespace velk {

enum class ColourMode { ansi16, truecolour, monochrome };
// How glyphs go out: UTF-8, or only bytes below 80h (frame lines from the line-drawing set).
enum class GlyphSet { utf8, ascii };

// A PC attribute as a monochrome adapter shows it, in the attribute that stands for that look:
// bit 3 of the foreground as bold; reverse where the background (bits 4 to 6) is greater than
// the foreground (bits 0 to 2); underline for foreground 1 on background 0; no blink. The
// background bits of the result tell what a blank shows (7 reverse, 1 underline, 0 nothing).
uint8_t monochrome_look(uint8_t attr);

// What the terminal shows, as far as the renderer knows it.
struct TerminalImage {
    std::array<Cell, video_cols * video_max_rows> cells{};
    bool valid = false;   // false: unknown, so every cell is sent
    int sgr = -1;         // the attribute the terminal's SGR state stands at; -1 unknown
    int cursor_row = -1;  // where the terminal's cursor stands; -1 unknown
    int cursor_col = -1;
    int cursor_visible = -1;  // 1 shown, 0 hidden, -1 unknown
    int line_drawing = -1;    // the character set in force: 1 line drawing, 0 ASCII, -1 unknown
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
void render(TerminalImage& shown, const Frame& wanted, ColourMode mode, std::string& out,
            GlyphSet glyphs = GlyphSet::utf8);

// The terminal after clearing in black (SGR 0;40, erase): blank cells, SGR state unknown.
void set_cleared(TerminalImage& shown);

// Two cells look the same: equal, or both blank with the same background.
bool cells_look_equal(Cell a, Cell b);

// The SGR parameters that change the terminal from `from_attr` (-1: unknown, so from a reset
// state: "0;5;31;44" and such) to a PC attribute; in monochrome, those of their looks.
void append_sgr(int from_attr, int to_attr, bool blank, ColourMode mode, std::string& out);

}  // namespace velk
