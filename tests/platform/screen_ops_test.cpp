// The text-screen operations over the in-memory video: boxes, both text paths, scrolling,
// centring and row detection.
#include <gtest/gtest.h>

#include "platform/memory/memory_video.h"
#include "platform/screen.h"
#include "support/null_dos.h"

namespace velk {
namespace {

// Members are initialised in declaration order, so video and dos must stay above p, which is built
// from them. Each test gets a fresh set.
struct ScreenOps : ::testing::Test {
    MemoryVideo video;
    NullDos dos;
    Platform p{video, dos};
};

TEST_F(ScreenOps, BoxWithBottomRowAfterTopHasNoVerticalEdgeRows) {
    // Rows 2 and 5 are filled as guards just outside the box, so a stray write above or below it
    // shows.
    set_cursor(p, 2, 0);
    put_chars(p, '#', 80, 0x07);
    set_cursor(p, 5, 0);
    put_chars(p, '#', 80, 0x07);
    draw_box(p, 3, 2, 4, 6, 0x07, 0x0F);
    EXPECT_EQ(video.row_text(2), std::string(80, '#'));
    EXPECT_EQ(video.row_text(3), "  \xDA\xC4\xC4\xC4\xBF" + std::string(73, ' '));
    EXPECT_EQ(video.row_text(4), "  \xC0\xC4\xC4\xC4\xD9" + std::string(73, ' '));
    EXPECT_EQ(video.row_text(5), std::string(80, '#'));
    // row_attrs gives two hex digits per cell: 2 cells left of the box, 5 of frame (columns 2 to
    // 6) and 73 to its right make 160 digits.
    std::string attrs = "0707";
    for (int i = 0; i < 5; ++i) attrs += "0F";
    for (int i = 0; i < 73; ++i) attrs += "07";
    EXPECT_EQ(video.row_attrs(3), attrs);
    EXPECT_EQ(video.row_attrs(4), attrs);
    // The cursor is left on the last character written: the bottom-right corner.
    EXPECT_EQ(video.cursor_row, 4);
    EXPECT_EQ(video.cursor_col, 6);
}

TEST_F(ScreenOps, BoxEdgesAndFill) {
    draw_box(p, 1, 0, 4, 3, 0x17, 0x1F);
    EXPECT_EQ(video.row_text(2).substr(0, 5), "\xB3  \xB3 ");
    EXPECT_EQ(video.row_attrs(2).substr(0, 8), "1F17171F");
    // The cursor stops at the right edge of row 3, not at the corner in row 4, because the side
    // edges are written after the top and bottom rows.
    EXPECT_EQ(video.cursor_row, 3);
    EXPECT_EQ(video.cursor_col, 3);
}

TEST_F(ScreenOps, PutTextLeavesCursorAfterTextOnBothPaths) {
    for (int bios : {1, 0}) {
        set_cursor(p, 5, 10);
        put_text(p, bios, 0x1E, "hello");
        EXPECT_EQ(video.cursor_row, 5);
        EXPECT_EQ(video.cursor_col, 15);
        EXPECT_EQ(video.row_text(5).substr(10, 5), "hello");
        // Column 10 starts at digit 20, since each cell takes two digits.
        EXPECT_EQ(video.row_attrs(5).substr(20, 10), "1E1E1E1E1E");
    }
}

TEST_F(ScreenOps, PutTextWrapsPastColumn79OnBothPaths) {
    for (int bios : {1, 0}) {
        set_cursor(p, 7, 78);
        put_text(p, bios, 0x07, "abcd");
        EXPECT_EQ(video.row_text(7).substr(78), "ab");
        EXPECT_EQ(video.row_text(8).substr(0, 2), "cd");
        // The column is not reduced on wrapping: 78 + 4 = 82, although "cd" lands in columns 0 and
        // 1 of row 8.
        EXPECT_EQ(video.cursor_col, 82);
    }
}

TEST_F(ScreenOps, EmptyTextChangesNothing) {
    set_cursor(p, 2, 3);
    // Taken after set_cursor, so that only a change made by put_text could alter it.
    const auto before = video.generation();
    put_text(p, 1, 0x07, "");
    EXPECT_EQ(video.generation(), before);
    EXPECT_EQ(video.cursor_col, 3);
}

TEST_F(ScreenOps, ScrollUpAndDownByOneRowBlanksFreedRowInAttribute) {
    for (int r = 2; r <= 4; ++r) {
        set_cursor(p, r, 0);
        put_text(p, 1, 0x07, r == 2 ? "two" : r == 3 ? "three" : "four");
    }
    // Parks the cursor outside the window, so the last two checks can show that scrolling leaves
    // it alone.
    set_cursor(p, 0, 0);
    scroll_window(p, 2, 0, 4, 38, 1, scroll_up, 0x17);
    EXPECT_EQ(video.row_text(2).substr(0, 5), "three");
    // The blank after "four" shows that the last letter of "three" was overwritten too.
    EXPECT_EQ(video.row_text(3).substr(0, 5), "four ");
    EXPECT_EQ(video.row_text(4).substr(0, 5), "     ");
    EXPECT_EQ(video.row_attrs(4).substr(0, 4), "1717");
    scroll_window(p, 2, 0, 4, 38, 1, scroll_down, 0x27);
    EXPECT_EQ(video.row_text(2).substr(0, 5), "     ");
    EXPECT_EQ(video.row_attrs(2).substr(0, 2), "27");
    EXPECT_EQ(video.row_text(3).substr(0, 5), "three");
    EXPECT_EQ(video.cursor_row, 0);
    EXPECT_EQ(video.cursor_col, 0);
}

TEST_F(ScreenOps, CentredTextColumns) {
    // The column is (80 - length) / 2 rounded down: length 59 gives 10, length 1 gives 39.
    const struct {
        int length;
        int column;
    } cases[] = {{79, 0}, {68, 6}, {59, 10}, {1, 39}, {0, 40}};
    for (const auto& c : cases) {
        for (int bios : {1, 0}) {
            // A count of 0 blanks the whole window; without it, the 79 characters of the first
            // case would show around the shorter texts.
            scroll_window(p, 3, 0, 3, 79, 0, scroll_up, 0x07);
            const std::string text(static_cast<std::size_t>(c.length), 'x');
            put_text_centered(p, 3, 80, bios, 0x1F, text.c_str());
            const std::string row = std::string(static_cast<std::size_t>(c.column), ' ') + text;
            EXPECT_EQ(video.row_text(3), row + std::string(80 - row.size(), ' ')) << c.length;
            EXPECT_EQ(video.cursor_row, 3);
            EXPECT_EQ(video.cursor_col, c.column + c.length) << c.length;
        }
    }
}

TEST_F(ScreenOps, RowDetection) {
    // reported and expected are the index of the last row, hence the + 1 against rows(). An
    // unsupported 30, or any count without EGA, falls back to 24.
    const struct {
        bool ega, vga;
        int mode, reported, expected;
        uint16_t segment;
    } cases[] = {
        {true, true, 3, 24, 24, 0xB800},   {true, true, 3, 27, 27, 0xB800},
        {true, true, 3, 42, 42, 0xB800},   {true, true, 3, 49, 49, 0xB800},
        {true, true, 3, 30, 24, 0xB800},   {false, false, 3, 49, 24, 0xB800},
        {false, false, 7, 42, 24, 0xB000}, {true, false, 3, 42, 42, 0xB800},
    };
    for (const auto& c : cases) {
        video.adapter_info = AdapterInfo{c.mode, 80, c.ega, c.vga, false, c.reported};
        EXPECT_EQ(video_init_full(p), c.expected);
        EXPECT_EQ(video.rows(), c.expected + 1);
        EXPECT_EQ(p.video_segment, c.segment);
    }
}

TEST_F(ScreenOps, HideCursorGivesShapeBefore) {
    EXPECT_EQ(hide_cursor(p), 0x0607);
    // Bit 0x2000 of the BIOS cursor shape turns the cursor off.
    EXPECT_EQ(video.cursor_shape & 0x2000, 0x2000);
}

}  // namespace
}  // namespace velk
