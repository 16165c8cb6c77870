// The screen's own text boxes on the terminal: a box of UTF-8 lines drawn over the presented
// video memory, in the characters the terminal shows in the user's locale (wide characters in
// two columns; where the locale's character set is not UTF-8, nothing from 80h up: a frame in
// the line-drawing set and '?' for every character beyond ASCII). Pure, like the renderer.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/renderer.h"
#include "platform/video.h"

namespace velk {

// A box as the terminal keeps it while it is shown: its texts copied.
struct ShownTextBox {
    TextBox layout;  // its texts pointing nowhere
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

ShownTextBox copy_text_box(const TextBox& box);

// One character as the terminal shows it: its bytes and the columns it takes.
struct Glyph {
    std::string bytes;
    int width = 1;
};

// The characters of a UTF-8 text as the terminal shows them. A byte that is not part of a
// valid sequence, a control character or one the terminal cannot show becomes '?'; where the
// terminal is not UTF-8, so does every character from U+0080 up.
std::vector<Glyph> terminal_glyphs(std::string_view utf8, bool utf8_terminal);

// The glyphs fitted into `rows` rows of `width` columns each, every row as its bytes padded
// with blanks to the width: wrapped over the rows when they fit, otherwise cut in the middle
// with "..." so that both ends show.
std::vector<std::string> fit_rows(const std::vector<Glyph>& glyphs, int width, int rows);

// Appends the bytes that draw the box over whatever the terminal shows. The terminal's SGR
// state and cursor are unknown afterwards.
void render_text_box(const ShownTextBox& box, ColourMode mode, bool utf8_terminal,
                     std::string& out);

// The user's character set (LC_CTYPE of the environment) made the calling thread's while it
// lives, so that characters are classed and measured as the user's terminal shows them; the
// program's own locale stays as it is.
class UserCharacterSet {
public:
    UserCharacterSet();
    ~UserCharacterSet();
    UserCharacterSet(const UserCharacterSet&) = delete;
    UserCharacterSet& operator=(const UserCharacterSet&) = delete;
    // True when that character set is UTF-8.
    bool utf8() const { return utf8_; }

private:
    locale_t user_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
    bool utf8_ = false;
};

}  // namespace velk
