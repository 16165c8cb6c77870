// The renderer's bytes for a given change of the video memory: what it sends, in which colours
// and glyphs, and what it leaves out.
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

namespace velk {
namespace {

struct RendererTest : ::testing::Test {
    std::array<Cell, video_cols * video_max_rows> cells{};
    TerminalImage shown;
    Frame frame;

    RendererTest() {
        cells.fill(Cell{' ', 0x07});
        set_cleared(shown);
        frame.cells = cells.data();
        frame.rows = 25;
    }
    void put(int row, int col, const char* text, uint8_t attr) {
        for (int i = 0; text[i] != '\0'; ++i)
            cells[row * video_cols + col + i] = Cell{static_cast<uint8_t>(text[i]), attr};
    }
    std::string render_now(ColourMode mode = ColourMode::ansi16, GlyphSet glyphs = GlyphSet::utf8) {
        std::string out;
        render(shown, frame, mode, out, glyphs);
        return out;
    }
};

TEST_F(RendererTest, FirstPresentationSendsOnlyWhatDiffersFromTheBlackScreen) {
    put(0, 0, "Hi", 0x07);
    EXPECT_EQ(render_now(), "\x1b[1H\x1b[0;37;40mHi\x1b[?25l");
    EXPECT_EQ(render_now(), "");  // unchanged: nothing at all
}

TEST_F(RendererTest, OneChangedCellIsAMoveAndTheCharacter) {
    put(0, 0, "Hi", 0x07);
    render_now();
    put(0, 1, "o", 0x07);
    EXPECT_EQ(render_now(), "\x1b[1;2Ho");
    put(12, 40, "x", 0x07);
    EXPECT_EQ(render_now(), "\x1b[13;41Hx");
}

TEST_F(RendererTest, ShortGapsAreRewrittenLongOnesSkipped) {
    put(0, 0, "Hi", 0x07);
    render_now();
    put(0, 5, "x", 0x07);
    put(0, 20, "y", 0x07);
    put(1, 0, "z", 0x07);
    EXPECT_EQ(render_now(), "   x\x1b[14Cy\r\nz");
}

TEST_F(RendererTest, ColoursChangeOnlyByTheParametersThatDiffer) {
    put(0, 0, "a", 0x07);
    render_now();
    // PC red 4 is ANSI 1, PC blue 1 is ANSI 4; bright yellow 14 is 93; blink is 5.
    put(0, 1, "b", 0x47);
    put(0, 2, "c", 0x41);
    put(0, 3, "d", 0x1E);
    put(0, 4, "e", 0x9E);
    put(0, 5, "f", 0x1E);
    EXPECT_EQ(render_now(), "\x1b[41mb\x1b[34mc\x1b[93;44md\x1b[5me\x1b[25mf");
}

TEST_F(RendererTest, BlanksWithTheSameBackgroundCountAsEqual) {
    render_now();
    put(3, 0, "   ", 0x0F);  // other foreground, same black background
    EXPECT_EQ(render_now(), "");
    put(3, 0, " ", 0x1F);
    cells[3 * video_cols + 1] = Cell{0x00, 0x10};  // code 0 is a blank too
    EXPECT_EQ(render_now(), "\x1b[4H\x1b[0;97;44m  ");
}

TEST_F(RendererTest, GlyphsInUtf8) {
    render_now();
    put(2, 0, "\xda\xc4\xbf\x01\x7f", 0x07);
    EXPECT_EQ(render_now(), "\x1b[3H\x1b[0;37;40m┌─┐☺⌂");
}

TEST_F(RendererTest, ExactVgaColoursOnATruecolourTerminal) {
    put(0, 0, "A", 0x6E);
    EXPECT_EQ(render_now(ColourMode::truecolour),
              "\x1b[1H\x1b[0;38;2;255;255;85;48;2;170;85;0mA\x1b[?25l");
}

TEST_F(RendererTest, TheCursorGoesWhereTheScreenHasIt) {
    render_now();
    frame.cursor_visible = true;
    frame.cursor_row = 24;
    frame.cursor_col = 79;
    EXPECT_EQ(render_now(), "\x1b[25;80H\x1b[?25h");
    EXPECT_EQ(render_now(), "");
    frame.cursor_visible = false;
    EXPECT_EQ(render_now(), "\x1b[?25l");
}

TEST_F(RendererTest, AfterTheLastColumnTheCursorIsMovedAgain) {
    render_now();
    put(4, 79, "a", 0x07);
    put(5, 1, "b", 0x07);
    EXPECT_EQ(render_now(), "\x1b[5;80H\x1b[0;37;40ma\x1b[6;2Hb");
}

TEST_F(RendererTest, TallerScreenUsesItsRows) {
    frame.rows = 50;
    render_now();
    put(49, 0, "z", 0x07);
    EXPECT_EQ(render_now(), "\x1b[50H\x1b[0;37;40mz");
}

// Without UTF-8: frame lines (double ones as single) from the line-drawing set, switched in
// and out only where the kind of glyph changes; every other glyph one ASCII byte.
TEST_F(RendererTest, WithoutUtf8FramesAreLineDrawingAndTheRestAscii) {
    put(0, 0, "\xc9\xcd\xd1\xbb", 0x07);  // ╔═╤╗
    put(0, 4, "a\x18\x82\xdb", 0x07);     // a ↑ é █
    put(1, 0, "\xb3\xc4", 0x07);          // │─
    EXPECT_EQ(render_now(ColourMode::ansi16, GlyphSet::ascii),
              "\x1b[1H\x1b[0;37;40m\x1b(0lqwk\x1b(Ba^e#\r\n\x1b(0xq\x1b[?25l");
    put(1, 2, "Z", 0x07);
    EXPECT_EQ(render_now(ColourMode::ansi16, GlyphSet::ascii), "\x1b(BZ");
}

TEST_F(RendererTest, WithoutUtf8NoCodeSendsAByteFrom80hUp) {
    for (int code = 0; code < 256; ++code)
        cells[code] = Cell{static_cast<uint8_t>(code), static_cast<uint8_t>(code & 0x7F)};
    const std::string out = render_now(ColourMode::ansi16, GlyphSet::ascii);
    for (unsigned char byte : out) ASSERT_LT(byte, 0x80);
    // Every code is one byte of the output: the 256 glyphs less the blank that the cleared
    // screen already shows (00h on black), between escape sequences that end in a letter.
    std::size_t printable = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b') {
            ++i;
            if (out[i] == '(') {
                ++i;  // the character set's letter
                continue;
            }
            while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
            continue;
        }
        if (out[i] != '\r' && out[i] != '\n') ++printable;
    }
    EXPECT_EQ(printable, 255u);
}

// Monochrome: the look of each attribute, with no colour parameter.
TEST_F(RendererTest, MonochromeShowsBoldReverseAndUnderlineOnly) {
    const struct {
        uint8_t attr;
        const char* sgr;
    } cases[] = {
        {0x07, "0"},   {0x0F, "0;1"},   {0x01, "0;4"}, {0x09, "0;1;4"}, {0x70, "0;7"},
        {0x1F, "0;1"}, {0x4E, "0;1"},   {0x17, "0"},   {0x71, "0;7"},   {0x8E, "0;1"},
        {0x30, "0;7"}, {0x78, "0;1;7"}, {0x00, "0"},   {0x11, "0"},     {0x02, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        shown = TerminalImage{};
        set_cleared(shown);
        cells.fill(Cell{' ', 0x00});
        put(0, 0, "x", c.attr);
        EXPECT_EQ(render_now(ColourMode::monochrome),
                  std::string("\x1b[1H\x1b[") + c.sgr + "mx\x1b[?25l");
    }
}

TEST_F(RendererTest, MonochromeChangesOnlyWhatLooksDifferent) {
    cells.fill(Cell{' ', 0x00});
    put(0, 0, "ab", 0x07);
    put(0, 2, "c", 0x0F);
    put(0, 3, "d", 0x70);
    put(0, 4, "e", 0x17);  // looks as 07h: no change
    put(0, 5, " ", 0x70);  // a reversed blank shows
    put(0, 6, " ", 0x1F);  // a plain blank does not differ from the cleared screen
    EXPECT_EQ(render_now(ColourMode::monochrome),
              "\x1b[1H\x1b[0mab\x1b[1mc\x1b[22;7md\x1b[27me\x1b[7m \x1b[?25l");
    put(0, 0, "a", 0x01);                                                 // underline now
    EXPECT_EQ(render_now(ColourMode::monochrome), "\x1b[1H\x1b[4;27ma");  // from reversed
}

// The SGR of an attribute for another drawer (a text box) on a monochrome screen: the look
// of the attribute itself.
TEST(MonochromeSgr, OfAnAttributeIsThatOfItsLook) {
    const struct {
        int from;
        uint8_t to;
        const char* sgr;
    } cases[] = {{-1, 0x1F, "0;1"}, {-1, 0x70, "0;7"},    {-1, 0x01, "0;4"},
                 {-1, 0x4E, "0;1"}, {0x70, 0x1F, "1;27"}, {0x01, 0x07, "24"}};
    for (const auto& c : cases) {
        std::string out;
        append_sgr(c.from, c.to, false, ColourMode::monochrome, out);
        EXPECT_EQ(out, c.sgr) << c.from << " to " << static_cast<int>(c.to);
    }
}

}  // namespace
}  // namespace velk
