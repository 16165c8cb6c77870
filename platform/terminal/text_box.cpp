// Text boxes over the presented screen: each row of the box is sent whole at its place (frame,
// label column, text fitted to its rows), after the video memory's cells, so that the box
// stands over them until the terminal is told to forget it.
#include "platform/terminal/text_box.h"

#include <langinfo.h>

#include <cstring>
#include <cwchar>

namespace velk {
namespace {

constexpr int ellipsis_width = 3;

// The frame's corners and lines: in UTF-8 the single-line box glyphs, elsewhere the letters
// of the DEC line-drawing set.
struct FrameGlyphs {
    const char* top_left;
    const char* top_right;
    const char* bottom_left;
    const char* bottom_right;
    const char* across;
    const char* down;
};
constexpr FrameGlyphs utf8_frame{"\u250C", "\u2510", "\u2514", "\u2518", "\u2500", "\u2502"};
constexpr FrameGlyphs dec_frame{"l", "k", "m", "j", "q", "x"};
constexpr char dec_on[] = "\x1b(0";
constexpr char dec_off[] = "\x1b(B";

// Decodes one UTF-8 sequence at `at`; gives its length, or 0 for an invalid one.
std::size_t decode(std::string_view text, std::size_t at, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (first < 0x80) {
        code_point = first;
        return 1;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code_point = value;
    return length;
}

int glyphs_width(const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to) {
    int width = 0;
    for (std::size_t i = from; i < to; ++i) width += glyphs[i].width;
    return width;
}

// Greedy rows of at most `width` columns; a glyph wider than what is left of a row starts
// the next one.
std::vector<std::string> wrap(const std::vector<Glyph>& glyphs, int width) {
    std::vector<std::string> rows(1);
    int used = 0;
    for (Glyph g : glyphs) {
        if (g.width > width) g = Glyph{"?", 1};  // a wide character in a row of one column
        if (used + g.width > width) {
            rows.back().append(static_cast<std::size_t>(width - used), ' ');
            rows.emplace_back();
            used = 0;
        }
        rows.back() += g.bytes;
        used += g.width;
    }
    rows.back().append(static_cast<std::size_t>(width - used), ' ');
    return rows;
}

// The glyphs with their middle replaced by "...", in at most `budget` columns.
std::vector<Glyph> cut_middle(const std::vector<Glyph>& glyphs, int budget) {
    const int room = budget > ellipsis_width ? budget - ellipsis_width : 0;
    const int head_room = (room + 1) / 2;
    std::size_t head = 0;
    int head_width = 0;
    while (head < glyphs.size() && head_width + glyphs[head].width <= head_room)
        head_width += glyphs[head++].width;
    std::size_t tail = glyphs.size();
    int tail_width = 0;
    while (tail > head && head_width + tail_width + glyphs[tail - 1].width <= room)
        tail_width += glyphs[--tail].width;
    std::vector<Glyph> out(glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(head));
    for (int i = 0; i < ellipsis_width && i < budget; ++i) out.push_back(Glyph{".", 1});
    out.insert(out.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(tail), glyphs.end());
    return out;
}

void append_number(int n, std::string& out) { out += std::to_string(n); }

void move_to(int row, int col, std::string& out) {
    out += "\x1b[";
    append_number(row + 1, out);
    out.push_back(';');
    append_number(col + 1, out);
    out.push_back('H');
}

void set_attr(int attr, ColourMode mode, std::string& out) {
    out += "\x1b[";
    append_sgr(-1, attr & 0xFF, false, mode, out);
    out.push_back('m');
}

// A text centred in `width` columns, cut in the middle when it is wider.
std::string centred(const std::string& text, int width, bool utf8_terminal) {
    std::vector<Glyph> glyphs = terminal_glyphs(text, utf8_terminal);
    if (glyphs_width(glyphs, 0, glyphs.size()) > width) glyphs = cut_middle(glyphs, width);
    const int used = glyphs_width(glyphs, 0, glyphs.size());
    std::string row(static_cast<std::size_t>((width - used) / 2), ' ');
    for (const Glyph& g : glyphs) row += g.bytes;
    row.append(static_cast<std::size_t>(width - used - (width - used) / 2), ' ');
    return row;
}

}  // namespace

ShownTextBox copy_text_box(const TextBox& box) {
    ShownTextBox shown;
    shown.layout = box;
    shown.title = box.title;
    shown.hint = box.hint;
    for (int i = 0; i < box.count && i < text_box_max_lines; ++i)
        shown.lines.push_back(
            {box.lines[i].label, box.lines[i].text, box.lines[i].fit, box.lines[i].rows});
    shown.layout.title = "";
    shown.layout.hint = "";
    shown.layout.count = 0;
    return shown;
}

std::vector<Glyph> terminal_glyphs(std::string_view utf8, bool utf8_terminal) {
    std::vector<Glyph> glyphs;
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t cp = 0;
        std::size_t length = decode(utf8, at, cp);
        const bool valid = length != 0;
        if (!valid) length = 1;
        Glyph g{"?", 1};
        if (valid && cp >= 0x20 && cp < 0x7F) {
            g.bytes = std::string(utf8.substr(at, length));
        } else if (valid && cp >= 0xA0 && utf8_terminal) {
            const int width = wcwidth(static_cast<wchar_t>(cp));
            if (width >= 0) {
                g.bytes = std::string(utf8.substr(at, length));
                g.width = width;
            }
        }
        // A character of no width joins the one before it; at the start, a blank.
        if (g.width == 0 && glyphs.empty()) g = Glyph{" " + g.bytes, 1};
        if (g.width == 0) {
            glyphs.back().bytes += g.bytes;
        } else {
            glyphs.push_back(g);
        }
        at += length;
    }
    return glyphs;
}

std::vector<std::string> fit_rows(const std::vector<Glyph>& glyphs, int width, int rows) {
    if (width < 1) width = 1;
    if (rows < 1) rows = 1;
    std::vector<std::string> fitted = wrap(glyphs, width);
    // A wide character that did not fit at the end of a row costs a column there: cut a little
    // more each time until the rows hold it.
    for (int budget = width * rows; static_cast<int>(fitted.size()) > rows && budget > 0; --budget)
        fitted = wrap(cut_middle(glyphs, budget), width);
    fitted.resize(static_cast<std::size_t>(rows),
                  std::string(static_cast<std::size_t>(width), ' '));
    return fitted;
}

void render_text_box(const ShownTextBox& box, ColourMode mode, bool utf8_terminal,
                     std::string& out) {
    const TextBox& b = box.layout;
    const int inner = b.right - b.left - 1;
    if (inner < 2 || b.bottom - b.top < 3) return;
    const FrameGlyphs& f = utf8_terminal ? utf8_frame : dec_frame;
    // One run of frame glyphs: a corner, `count` lines, a corner (either may be null).
    const auto frame = [&](const char* first, const char* line, int count, const char* last) {
        if (!utf8_terminal) out += dec_on;
        if (first != nullptr) out += first;
        for (int i = 0; i < count; ++i) out += line;
        if (last != nullptr) out += last;
        if (!utf8_terminal) out += dec_off;
    };

    // The inside, row by row: title, the lines with their labels, blank rows, the hint.
    const int text_col = 1 + b.label_width;  // from the inside's first column
    const int text_width = inner - text_col - 1;
    std::vector<std::pair<std::string, std::string>> rows;  // label part, text part
    const int inside_rows = b.bottom - b.top - 1;
    for (const ShownTextBox::Line& line : box.lines) {
        std::vector<std::string> fitted =
            fit_rows(terminal_glyphs(line.text, utf8_terminal), text_width,
                     line.fit == InfoFit::wrap ? line.rows : 1);
        while (fitted.size() > 1 && fitted.back().find_first_not_of(' ') == std::string::npos)
            fitted.pop_back();
        std::string label = fit_rows(terminal_glyphs(line.label, utf8_terminal),
                                     b.label_width > 0 ? b.label_width : 1, 1)[0];
        if (b.label_width == 0) label.clear();
        for (std::size_t i = 0; i < fitted.size(); ++i)
            rows.emplace_back(
                i == 0 ? " " + label : std::string(static_cast<std::size_t>(text_col), ' '),
                fitted[i] + " ");
    }

    move_to(b.top, b.left, out);
    set_attr(b.frame_attr, mode, out);
    frame(f.top_left, f.across, inner, f.top_right);
    for (int r = 0; r < inside_rows; ++r) {
        const int row = b.top + 1 + r;
        move_to(row, b.left, out);
        set_attr(b.frame_attr, mode, out);
        frame(f.down, "", 0, nullptr);
        if (r == 0) {
            set_attr(b.label_attr, mode, out);
            out += centred(box.title, inner, utf8_terminal);
        } else if (r == inside_rows - 1) {
            set_attr(b.label_attr, mode, out);
            out += centred(box.hint, inner, utf8_terminal);
        } else if (static_cast<std::size_t>(r - 1) < rows.size() && r - 1 < inside_rows - 2) {
            set_attr(b.label_attr, mode, out);
            out += rows[static_cast<std::size_t>(r - 1)].first;
            set_attr(b.fill_attr, mode, out);
            out += rows[static_cast<std::size_t>(r - 1)].second;
        } else {
            set_attr(b.fill_attr, mode, out);
            out.append(static_cast<std::size_t>(inner), ' ');
        }
        set_attr(b.frame_attr, mode, out);
        frame(f.down, "", 0, nullptr);
    }
    move_to(b.bottom, b.left, out);
    set_attr(b.frame_attr, mode, out);
    frame(f.bottom_left, f.across, inner, f.bottom_right);
}

UserCharacterSet::UserCharacterSet() {
    user_ = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user_ == static_cast<locale_t>(0)) return;
    previous_ = uselocale(user_);
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr &&
            (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

UserCharacterSet::~UserCharacterSet() {
    if (user_ == static_cast<locale_t>(0)) return;
    uselocale(previous_);
    freelocale(user_);
}

}  // namespace velk
