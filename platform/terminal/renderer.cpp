// The renderer: walks the cells row by row, sends each cell that looks different at its
// place, and chooses the cheapest way there (nothing when the cursor already stands there,
// the unchanged cells in between when they cost less than a cursor move, CR LF to the next
// row, or an absolute move). Colours change only by the SGR parameters that differ. On a
// monochrome screen each cell's attribute is first replaced by the one that stands for its
// look, so that cells that look the same are equal.
#include "platform/terminal/renderer.h"

#include "platform/cp437.h"

namespace velk {
namespace {

// PC colour i as ANSI colour: red and blue swap places.
constexpr int ansi_of(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

constexpr uint8_t vga_rgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr uint8_t look_bold = 0x08;
constexpr uint8_t look_plain = 0x07;
constexpr uint8_t look_reverse = 0x70;
constexpr uint8_t look_underline = 0x10;
constexpr char select_line_drawing[] = "\x1b(0";
constexpr char select_ascii[] = "\x1b(B";

bool is_blank(uint8_t ch) { return ch == 0x00 || ch == 0x20; }

// The bytes of a glyph as they go out, and the character set they need (-1: either).
struct Glyph {
    std::string_view bytes;
    int line_drawing = -1;
};

Glyph glyph_of(uint8_t ch, GlyphSet glyphs) {
    if (glyphs == GlyphSet::utf8) return {cp437_utf8(ch), -1};
    static const auto letters = [] {
        std::array<char, 256> t{};
        for (int code = 0; code < 256; ++code) {
            const char line = cp437_line_drawing(static_cast<uint8_t>(code));
            t[code] = line != 0 ? line : cp437_ascii(static_cast<uint8_t>(code));
        }
        return t;
    }();
    const bool line = cp437_line_drawing(ch) != 0;
    return {std::string_view(&letters[ch], 1), line ? 1 : 0};
}

void append_number(int n, std::string& out) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) out.push_back(digits[--count]);
}

void append_colour(bool background, int pc, ColourMode mode, std::string& out) {
    if (mode == ColourMode::truecolour) {
        out += background ? "48;2;" : "38;2;";
        for (int i = 0; i < 3; ++i) {
            if (i > 0) out.push_back(';');
            append_number(vga_rgb[pc][i], out);
        }
        return;
    }
    const int ansi = ansi_of(pc & 7);
    if (background) {
        append_number(40 + ansi, out);
    } else {
        append_number((pc & 8 ? 90 : 30) + ansi, out);
    }
}

void move_to(int row, int col, std::string& out) {
    out += "\x1b[";
    append_number(row + 1, out);
    if (col > 0) {
        out.push_back(';');
        append_number(col + 1, out);
    }
    out.push_back('H');
}

// Bytes that a cursor-forward by `count` costs.
std::size_t forward_cost(int count) { return count == 1 ? 3 : count < 10 ? 4 : 5; }

// Whether a cell shows correctly when written with the current SGR state.
bool fits_sgr(Cell c, int sgr) {
    if (sgr < 0) return false;
    if (is_blank(c.ch)) return (c.attr & 0x70) == (sgr & 0x70);
    return c.attr == sgr;
}

// The SGR parameters of a monochrome look, from another look (-1: from a reset state).
void append_mono_sgr(int from, int to, bool blank, std::string& out) {
    const auto reverse = [](int look) { return (look & 0x70) == look_reverse; };
    const auto underline = [](int look) { return (look & 0x70) == look_underline; };
    const auto bold = [](int look) { return (look & look_bold) != 0; };
    bool first = true;
    auto add = [&](const char* p) {
        if (!first) out.push_back(';');
        out += p;
        first = false;
    };
    if (from < 0) {
        add("0");
        if (bold(to) && !blank) add("1");
        if (underline(to)) add("4");
        if (reverse(to)) add("7");
        return;
    }
    if (!blank && bold(to) != bold(from)) add(bold(to) ? "1" : "22");
    if (underline(to) != underline(from)) add(underline(to) ? "4" : "24");
    if (reverse(to) != reverse(from)) add(reverse(to) ? "7" : "27");
}

void put_cell(TerminalImage& shown, Cell c, ColourMode mode, GlyphSet glyphs, std::string& out) {
    const bool blank = is_blank(c.ch);
    if (!fits_sgr(c, shown.sgr)) {
        out += "\x1b[";
        // On a monochrome screen the cells and the SGR state are looks already.
        if (mode == ColourMode::monochrome)
            append_mono_sgr(shown.sgr, c.attr, blank, out);
        else
            append_sgr(shown.sgr, c.attr, blank, mode, out);
        out.push_back('m');
        if (shown.sgr < 0 || !blank) {
            shown.sgr = c.attr;
        } else {
            shown.sgr = (shown.sgr & 0x8F) | (c.attr & 0x70);  // only the background changed
        }
    }
    if (blank) {
        out.push_back(' ');  // a blank in either character set
        return;
    }
    const Glyph g = glyph_of(c.ch, glyphs);
    if (g.line_drawing >= 0 && g.line_drawing != shown.line_drawing) {
        out += g.line_drawing != 0 ? select_line_drawing : select_ascii;
        shown.line_drawing = g.line_drawing;
    }
    out += g.bytes;
}

}  // namespace

uint8_t monochrome_look(uint8_t attr) {
    const int fg = attr & 0x07;
    const int bg = (attr >> 4) & 0x07;
    uint8_t look = look_plain;
    if (bg > fg) {
        look = look_reverse;
    } else if (fg == 1 && bg == 0) {
        look = look_underline | look_plain;
    }
    if ((attr & 0x08) != 0) look |= look_bold;
    return look;
}

bool cells_look_equal(Cell a, Cell b) {
    if (a == b) return true;
    return is_blank(a.ch) && is_blank(b.ch) && (a.attr & 0x70) == (b.attr & 0x70);
}

void append_sgr(int from_attr, int to_attr, bool blank, ColourMode mode, std::string& out) {
    if (mode == ColourMode::monochrome) {
        append_mono_sgr(from_attr < 0 ? -1 : monochrome_look(static_cast<uint8_t>(from_attr)),
                        monochrome_look(static_cast<uint8_t>(to_attr)), blank, out);
        return;
    }
    const int fg = to_attr & 0x0F;
    const int bg = (to_attr >> 4) & 0x07;
    const bool blink = (to_attr & 0x80) != 0;
    if (from_attr < 0) {
        out += blink ? "0;5;" : "0;";
        append_colour(false, fg, mode, out);
        out.push_back(';');
        append_colour(true, bg, mode, out);
        return;
    }
    bool first = true;
    auto separator = [&] {
        if (!first) out.push_back(';');
        first = false;
    };
    if (!blank && blink != ((from_attr & 0x80) != 0)) {
        separator();
        out += blink ? "5" : "25";
    }
    if (!blank && fg != (from_attr & 0x0F)) {
        separator();
        append_colour(false, fg, mode, out);
    }
    if (bg != ((from_attr >> 4) & 0x07)) {
        separator();
        append_colour(true, bg, mode, out);
    }
}

void set_cleared(TerminalImage& shown) {
    shown.cells.fill(Cell{' ', 0x00});
    shown.valid = true;
    shown.sgr = -1;
    shown.cursor_row = -1;
    shown.cursor_col = -1;
    shown.line_drawing = -1;
}

void render(TerminalImage& shown, const Frame& wanted, ColourMode mode, std::string& out,
            GlyphSet glyphs) {
    const int rows = wanted.rows;
    std::array<Cell, video_cols> looks{};
    for (int row = 0; row < rows; ++row) {
        const Cell* want = wanted.cells + row * video_cols;
        if (mode == ColourMode::monochrome) {
            for (int col = 0; col < video_cols; ++col)
                looks[col] = Cell{want[col].ch, monochrome_look(want[col].attr)};
            want = looks.data();
        }
        Cell* have = shown.cells.data() + row * video_cols;
        for (int col = 0; col < video_cols; ++col) {
            if (shown.valid && cells_look_equal(have[col], want[col])) continue;
            // Get there: stay, rewrite the unchanged cells between, CR LF, or move.
            if (shown.cursor_row != row || shown.cursor_col != col) {
                bool done = false;
                if (shown.cursor_row == row && shown.cursor_col >= 0 && shown.cursor_col < col) {
                    const int gap = col - shown.cursor_col;
                    std::size_t rewrite = 0;
                    bool can_rewrite = true;
                    for (int c = shown.cursor_col; c < col && can_rewrite; ++c) {
                        can_rewrite = fits_sgr(want[c], shown.sgr);
                        rewrite +=
                            is_blank(want[c].ch) ? 1 : glyph_of(want[c].ch, glyphs).bytes.size();
                    }
                    if (can_rewrite && rewrite <= forward_cost(gap)) {
                        for (int c = shown.cursor_col; c < col; ++c)
                            put_cell(shown, want[c], mode, glyphs, out);
                    } else {
                        out += "\x1b[";
                        if (gap > 1) append_number(gap, out);
                        out.push_back('C');
                    }
                    done = true;
                } else if (col == 0 && row > 0 && shown.cursor_row == row - 1) {
                    out += "\r\n";
                    done = true;
                }
                if (!done) move_to(row, col, out);
            }
            put_cell(shown, want[col], mode, glyphs, out);
            have[col] = want[col];
            shown.cursor_row = row;
            // At the last column the cursor's place depends on the terminal's width.
            shown.cursor_col = col + 1 < video_cols ? col + 1 : -1;
        }
    }
    shown.valid = true;

    const int visible = wanted.cursor_visible ? 1 : 0;
    if (wanted.cursor_visible) {
        int row = wanted.cursor_row < rows ? wanted.cursor_row : rows - 1;
        int col = wanted.cursor_col < video_cols ? wanted.cursor_col : video_cols - 1;
        if (row < 0) row = 0;
        if (col < 0) col = 0;
        if (shown.cursor_row != row || shown.cursor_col != col) {
            move_to(row, col, out);
            shown.cursor_row = row;
            shown.cursor_col = col;
        }
    }
    if (shown.cursor_visible != visible) {
        out += visible ? "\x1b[?25h" : "\x1b[?25l";
        shown.cursor_visible = visible;
    }
}

}  // namespace velk
