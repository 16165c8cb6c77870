// Console output into the video memory as the BIOS teletype writes it: each character in its
// cell's attribute, CR, LF, BS, the wrap after column 79 and the scroll at the bottom.
#include <gtest/gtest.h>

#include <string>

#include "platform/memory/memory_video.h"
#include "platform/screen.h"
#include "support/null_dos.h"

namespace velk {
namespace {

struct ConsoleOutput : ::testing::Test {
    MemoryVideo video;
    NullDos dos;
    Platform p{video, dos};

    void write(const std::string& text) { video.console().write(text.data(), text.size()); }
    static std::string padded(const std::string& text) {
        return text + std::string(80 - text.size(), ' ');
    }
};

TEST_F(ConsoleOutput, CharactersTakeTheAttributeOfTheirCell) {
    set_cursor(p, 3, 0);
    put_chars(p, ' ', 80, 0x1E);
    set_cursor(p, 3, 2);
    write("ab\rX\b\bY\r\nz");
    EXPECT_EQ(video.row_text(3), padded("Y ab"));
    EXPECT_EQ(video.row_attrs(3).substr(0, 8), "1E1E1E1E");
    EXPECT_EQ(video.row_text(4), padded("z"));
    EXPECT_EQ(video.row_attrs(4).substr(0, 4), "0707");
    EXPECT_EQ(video.cursor_row, 4);
    EXPECT_EQ(video.cursor_col, 1);
}

TEST_F(ConsoleOutput, WrapsAfterColumn79AtOnce) {
    set_cursor(p, 5, 78);
    write("abcd");
    EXPECT_EQ(video.row_text(5), std::string(78, ' ') + "ab");
    EXPECT_EQ(video.row_text(6), padded("cd"));
    // A full line followed by a line end leaves an empty row, as on the PC.
    set_cursor(p, 10, 0);
    write(std::string(80, 'x') + "\r\ny");
    EXPECT_EQ(video.row_text(11), padded(""));
    EXPECT_EQ(video.row_text(12), padded("y"));
}

TEST_F(ConsoleOutput, LineFeedAtTheBottomScrollsTheWholeScreen) {
    set_cursor(p, 0, 0);
    write("top");
    set_cursor(p, 23, 0);
    write("row 23");
    set_cursor(p, 24, 0);
    put_chars(p, ' ', 80, 0x4F);
    write("row 24\r\nnew");
    EXPECT_EQ(video.row_text(0), padded(""));
    EXPECT_EQ(video.row_text(22), padded("row 23"));
    EXPECT_EQ(video.row_text(23), padded("row 24"));
    EXPECT_EQ(video.row_text(24), padded("new"));
    std::string attrs;
    for (int i = 0; i < 80; ++i) attrs += "4F";
    EXPECT_EQ(video.row_attrs(24), attrs);  // the freed row in the attribute under the cursor
    EXPECT_EQ(video.cursor_row, 24);
    EXPECT_EQ(video.cursor_col, 3);
}

TEST_F(ConsoleOutput, WrapOnTheBottomRightCellScrolls) {
    set_cursor(p, 24, 79);
    write("!");
    EXPECT_EQ(video.row_text(23), std::string(79, ' ') + "!");
    EXPECT_EQ(video.row_text(24), padded(""));
    EXPECT_EQ(video.cursor_row, 24);
    EXPECT_EQ(video.cursor_col, 0);
}

TEST_F(ConsoleOutput, TallerModeScrollsAllItsRows) {
    video.adapter_info.font_last_row = 49;
    ASSERT_EQ(video_init_full(p), 49);
    set_cursor(p, 49, 0);
    write("last\r\n");
    EXPECT_EQ(video.row_text(48), padded("last"));
    EXPECT_EQ(video.cursor_row, 49);
}

}  // namespace
}  // namespace velk
