// The fixed quick-help texts and the three bottom rows of every information page.
#include "screen/info_lines.h"

#include <cstring>

#include "screen_fixture.h"
#include "table/summary.h"

namespace velk {
namespace {

// Checks the help and summary rows from the stored text to the drawn cell. The fixture has
// set_info_texts fill the fixed entries of info_text, puts its own summary in entries 6 to 8 and
// gives the table some used space. The tests then choose a page, call draw_info_lines and read
// text and attributes back from the in-memory screen. Page n takes the three entries from 3 * (n -
// 1) on, so page 4 shows entries 9 to 11.
struct InfoLines : ScreenTest {
    InfoLines() {
        set_info_texts(p);
        // Page 3 holds the summary lines; here any three texts of the right kind.
        std::snprintf(p.screen.info_text[6], info_line_room, "3 file(s): 4,096 bytes");
        std::snprintf(p.screen.info_text[7], info_line_room, "Space used: 6,144 bytes");
        std::snprintf(p.screen.info_text[8], info_line_room, "Minimum file space: 2,048 bytes");
        p.table.total_space = 6144;
    }
};

// Looks at the stored strings alone, before any centring, and leaves out entries 6 to 8 because
// the fixture wrote those itself.
TEST_F(InfoLines, FixedTextsOfPages124) {
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {
        {0, "Scroll keys: \x18 \x19 Home PgUp PgDn End  c - upper/lower case  p - print"},
        {1, "Sort: n(ame) e(xt.) s(ize) a(ge) f(ile type) % efficiency  r - reverse"},
        {2, "Esc: exit       File flags: +:read only  *:hidden  $:system"},
        {3, "\"Active file\" keys:  \x1A \x1B - move through current screen list"},
        {4, "Enter: change directory  + - toggle file protect  Del: mark/unmark for deletion"},
        {5, "File viewer interface (if available):  v - OCLO    l - LIST"},
        {9, "File size information choices"},
        {10, "d - DOS file size     w - \"wasted\" space"},
        {11, "t - total space       x - DOS size, \"wasted\" space and efficiency (%)"},
    };
    for (const Case& c : cases) EXPECT_STREQ(p.screen.info_text[c.index], c.text) << c.index;
    // The arrows are single control bytes written as hex escapes, and such an escape swallows each
    // hex digit that follows it. The exact lengths show that the blank after an arrow ended the
    // escape.
    EXPECT_EQ(std::strlen(p.screen.info_text[0]), 68u);
    EXPECT_EQ(std::strlen(p.screen.info_text[3]), 59u);
    // The summary page is not touched.
    EXPECT_STREQ(p.screen.info_text[6], "3 file(s): 4,096 bytes");
}

// The left margin is (80 - length) / 2 rounded down: 68 characters start at column 6, 59 at column
// 10, and the 79 of the "Enter:" line at column 0.
TEST_F(InfoLines, EachPageCentredOnItsThreeRows) {
    struct Case {
        int page;
        const char* rows[3];
    };
    const Case cases[] = {
        {1,
         {"      Scroll keys: \x18 \x19 Home PgUp PgDn End  c - upper/lower case  p - print",
          "     Sort: n(ame) e(xt.) s(ize) a(ge) f(ile type) % efficiency  r - reverse",
          "          Esc: exit       File flags: +:read only  *:hidden  $:system"}},
        {2,
         {"          \"Active file\" keys:  \x1A \x1B - move through current screen list",
          "Enter: change directory  + - toggle file protect  Del: mark/unmark for deletion",
          "          File viewer interface (if available):  v - OCLO    l - LIST"}},
        {3,
         {"                             3 file(s): 4,096 bytes",
          "                            Space used: 6,144 bytes",
          "                        Minimum file space: 2,048 bytes"}},
        {4,
         {"                         File size information choices",
          "                    d - DOS file size     w - \"wasted\" space",
          "     t - total space       x - DOS size, \"wasted\" space and efficiency (%)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // With Z in each cell beforehand, blanks to the left and right of a text prove that the
        // drawing wrote the whole row.
        fill_screen('Z');
        p.screen.info_page = static_cast<int16_t>(c.page);
        draw_info_lines(p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(video.row_text(21 + i), padded(c.rows[i]));
            EXPECT_EQ(video.row_attrs(21 + i), runs("1F*80"));
        }
        // The rows just above and below the three keep their Z, so the drawing stays inside rows
        // 21 to 23.
        EXPECT_EQ(video.row_text(20), padded("", 'Z'));
        EXPECT_EQ(video.row_text(24), padded("", 'Z'));
        EXPECT_EQ(video.row_attrs(24), runs("07*80"));
    }
}

TEST_F(InfoLines, PageOneLeavesOutTheSortLineWhenNothingTakesSpace) {
    fill_screen('Z');
    // Zero used space is what drops the sort line. Its row is still painted blank in the frame
    // colour, and the third line does not move up.
    p.table.total_space = 0;
    p.screen.info_page = 1;
    draw_info_lines(p);
    EXPECT_EQ(video.row_text(21),
              padded("      Scroll keys: \x18 \x19 Home PgUp PgDn End  c - upper/lower case  p - "
                     "print"));
    EXPECT_EQ(video.row_text(22), padded(""));
    EXPECT_EQ(video.row_attrs(22), runs("1F*80"));
    EXPECT_EQ(video.row_text(23),
              padded("          Esc: exit       File flags: +:read only  *:hidden  $:system"));

    // Other pages keep their second line.
    p.screen.info_page = 4;
    draw_info_lines(p);
    EXPECT_EQ(video.row_text(22),
              padded("                    d - DOS file size     w - \"wasted\" space"));
}

// The summary of the largest figures that the table can hold: each line is cut to the 80
// characters of its row, so a line of 80 starts at column 0 and ends at column 79, and
// nothing runs on into the next row or into the unused last row, on both output paths.
TEST_F(InfoLines, LongestSummaryLinesStayWithinTheirRows) {
    TableState& t = p.table;
    t.entry_count = 675;
    t.dir_count = 300;
    t.new_count = 375;
    // A figure near the 64-bit limit has 20 digits and 6 commas, so it takes 26 characters of its
    // line.
    t.total_size = UINT64_MAX - 1;
    t.new_size = UINT64_MAX - 1;
    t.total_space = UINT64_MAX;
    t.total_waste = UINT64_MAX;
    t.cluster_bytes = UINT64_MAX;
    t.free_bytes = UINT64_MAX;
    // Replaces the three summary texts of the fixture, so the expected rows below are read from
    // info_text afterwards.
    build_summary(p);
    const std::string line1 = p.screen.info_text[6];
    ASSERT_EQ(line1.size(), 80u);
    for (int bios : {1, 0}) {
        // Refilled for each output path, otherwise the second pass could succeed on cells left by
        // the first.
        fill_screen('Z');
        p.control.bios_output = static_cast<int16_t>(bios);
        draw_info_lines(p);
        EXPECT_EQ(video.row_text(21), line1) << bios;
        for (int n = 1; n <= 3; ++n) {
            const std::string text = p.screen.info_text[5 + n];
            // Must hold before the subtraction below, which is unsigned and would wrap for a
            // longer text.
            ASSERT_LE(text.size(), 80u);
            const std::size_t col = (80 - text.size()) / 2;
            EXPECT_EQ(video.row_text(20 + n), padded(std::string(col, ' ') + text)) << n;
            EXPECT_EQ(video.row_attrs(20 + n), runs("1F*80")) << n;
        }
        EXPECT_EQ(video.row_text(24), padded("", 'Z')) << bios;
        EXPECT_EQ(video.row_text(20), padded("", 'Z')) << bios;
    }
}

// The rows follow last_row: 49 - 3 = 46 is the first, as 24 - 3 = 21 is in the short layout. No
// page is set, so a fresh program has to start on page 3.
TEST_F(InfoLines, FiftyLineLayoutUsesRows46To48) {
    use_50_lines();
    fill_screen('Z');
    p.control.bios_output = 0;
    draw_info_lines(p);
    EXPECT_EQ(video.row_text(45), padded("", 'Z'));
    EXPECT_EQ(video.row_text(46), padded("                             3 file(s): 4,096 bytes"));
    EXPECT_EQ(video.row_text(48),
              padded("                        Minimum file space: 2,048 bytes"));
    EXPECT_EQ(video.row_attrs(48), runs("1F*80"));
    EXPECT_EQ(video.row_text(49), padded("", 'Z'));
}

}  // namespace
}  // namespace velk
