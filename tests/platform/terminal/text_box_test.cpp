// The screen's text boxes on the terminal: characters as a UTF-8 or an 8-bit terminal shows
// them (wide ones in two columns, the rest as '?'), texts fitted to their rows (wrapped, or
// cut in the middle so that both ends show), and the bytes that draw a box.
#include "platform/terminal/text_box.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace velk {
namespace {

struct TextBoxTest : ::testing::Test {
    void SetUp() override {
        // The widths of characters come from the locale, as in the program.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    static std::string shown(const std::vector<Glyph>& glyphs) {
        std::string text;
        for (const Glyph& g : glyphs) text += g.bytes + "/" + std::to_string(g.width) + " ";
        return text;
    }
};

TEST_F(TextBoxTest, CharactersAsTheTerminalShowsThem) {
    struct Case {
        const char* text;
        const char* on_utf8;
        const char* on_8_bit;
    };
    const Case cases[] = {
        {"ab", "a/1 b/1 ", "a/1 b/1 "},
        {"caf\xC3\xA9", "c/1 a/1 f/1 \xC3\xA9/1 ", "c/1 a/1 f/1 ?/1 "},
        {"\xE6\x97\xA5!", "\xE6\x97\xA5/2 !/1 ", "?/1 !/1 "},
        {"e\xCC\x81", "e\xCC\x81/1 ", "e/1 ?/1 "},      // a combining accent joins its letter
        {"\xCC\x81x", " \xCC\x81/1 x/1 ", "?/1 x/1 "},  // nothing to join: a blank
        {"\x1B[31m", "?/1 [/1 3/1 1/1 m/1 ", "?/1 [/1 3/1 1/1 m/1 "},  // no byte acts
        {"\xC2\x85", "?/1 ", "?/1 "},                                  // a C1 control
        {"\xFF\xC3", "?/1 ?/1 ", "?/1 ?/1 "},                          // not UTF-8 at all
        {"\xED\xA0\x80", "?/1 ?/1 ?/1 ", "?/1 ?/1 ?/1 "},              // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown(terminal_glyphs(c.text, true)), c.on_utf8);
        EXPECT_EQ(shown(terminal_glyphs(c.text, false)), c.on_8_bit);
    }
}

TEST_F(TextBoxTest, TextsFittedToTheirRows) {
    struct Case {
        const char* text;
        int width;
        int rows;
        std::vector<std::string> fitted;
    };
    const Case cases[] = {
        {"abc", 5, 1, {"abc  "}},
        {"abcdefghij", 7, 1, {"ab...ij"}},
        {"abcdefghij", 8, 1, {"abc...ij"}},
        {"abcdefghij", 4, 3, {"abcd", "efgh", "ij  "}},
        {"abcdefghijklmnop", 4, 2, {"abc.", "..op"}},
        {"abc", 4, 2, {"abc ", "    "}},
        // Wide characters: never split, and a row that cannot hold the next one ends early.
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5, 1, {"...\xE8\xAA\x9E"}},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6, 1, {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}},
        {"a\xE6\x97\xA5\xE6\x9C\xAC", 2, 2, {"a.", ".."}},
        {"a\xE6\x97\xA5", 2, 2, {"a ", "\xE6\x97\xA5"}},
        {"\xE6\x97\xA5", 1, 1, {"?"}},  // a row too narrow for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fit_rows(terminal_glyphs(c.text, true), c.width, c.rows), c.fitted);
    }
}

// A small box: every row sent whole at its place, the frame in the frame colour, title and
// label in the label colour, the text in the fill.
TEST_F(TextBoxTest, TheBytesOfABox) {
    TextBox box;
    box.top = 1;
    box.left = 2;
    box.bottom = 5;
    box.right = 13;  // inside: 10 columns
    box.fill_attr = 0x07;
    box.frame_attr = 0x0F;
    box.label_attr = 0x0E;
    box.title = "T";
    box.hint = "any";
    box.label_width = 3;
    // Seven columns in five: no room for the wide character at the end.
    box.lines[0] = TextBoxLine{"N", "caf\xC3\xA9 \xE6\x97\xA5", InfoFit::cut_middle, 1};
    box.lines[1] = TextBoxLine{"X", "\x1B", InfoFit::cut_middle, 1};
    box.count = 2;
    const ShownTextBox shown = copy_text_box(box);
    std::string out;
    render_text_box(shown, ColourMode::ansi16, true, out);
    const std::string frame = "\x1b[0;97;40m";
    const std::string label = "\x1b[0;93;40m";
    const std::string fill = "\x1b[0;37;40m";
    const std::string across = [] {
        std::string s;
        for (int i = 0; i < 10; ++i) s += "\u2500";
        return s;
    }();
    const std::string expected = "\x1b[2;3H" + frame + "\u250C" + across + "\u2510" +  //
                                 "\x1b[3;3H" + frame + "\u2502" + label + "    T     " + frame +
                                 "\u2502" + "\x1b[4;3H" + frame + "\u2502" + label + " N  " + fill +
                                 "c...  " + frame + "\u2502" +  //
                                 "\x1b[5;3H" + frame + "\u2502" + label + "   any    " + frame +
                                 "\u2502" + "\x1b[6;3H" + frame + "\u2514" + across + "\u2518";
    EXPECT_EQ(out, expected);

    // The second line had no row left: the box holds what fits. On an 8-bit terminal nothing
    // from 80h up is sent, and the frame comes from the line-drawing set.
    out.clear();
    render_text_box(shown, ColourMode::ansi16, false, out);
    for (unsigned char c : out) EXPECT_LT(c, 0x80);
    EXPECT_NE(out.find("\x1b(0lqqqqqqqqqqk\x1b(B"), std::string::npos) << out;
    EXPECT_NE(out.find(" N  " + fill + "c...? " + frame), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[4;3H" + frame + "\x1b(0x\x1b(B"), std::string::npos) << out;
}

}  // namespace
}  // namespace velk
