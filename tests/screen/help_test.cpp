// The two help pages: the box and every row of both pages, page turning with PgDn and PgUp,
// closing on any other key, and the divider put back afterwards.
#include "screen/help.h"

#include <string>

#include "platform/scan_codes.h"
#include "screen/info_lines.h"
#include "screen_fixture.h"

namespace velk {
namespace {

// Runs the two help pages from scripted keys and compares the screen with tables of expected rows.
// A test sees an open page by letting the script run out: the wait for a key then throws
// KeyScriptEnded, and the page stays as drawn, before any closing work. When the script ends in a
// closing key, the help returns normally, and the tests look at the divider in column 39 and, on a
// short screen, the bottom lines. Each expected row pairs 80 characters with a compact list of
// attribute runs.
struct HelpRowExpected {
    int row;
    std::string text;
    const char* attrs;
};

// Rows 3 to 20 over a screen filled with Z in attribute 07.
const HelpRowExpected page1_rows[] = {
    {3,
     "ZZZZZ\xDA" + std::string(69, '\xC4') +
         "\xBF"
         "ZZZZ",
     "07*5 1F*71 07*4"},
    {4,
     "ZZZZZ\xB3"
     "      VELK 9.1 - directory lister   HELP! 1 of 2                     \xB3"
     "ZZZZ",
     "07*5 1F 17*6 1E*42 17*21 1F 07*4"},
    {5,
     "ZZZZZ\xB3"
     "    Usage: velk [drive:][path][filename]                             \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {6,
     "ZZZZZ\xB3"
     "    File space toggles:                                              \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*19 17*46 1F 07*4"},
    {7,
     "ZZZZZ\xB3"
     "    t - total file space    w - file \"wasted space\"                  \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {8,
     "ZZZZZ\xB3"
     "    d - DOS file size       x - DOS size, \"wasted space\", efficiency \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {9,
     "ZZZZZ\xB3"
     "    Scroll keys:                                                     \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*12 17*53 1F 07*4"},
    {10,
     "ZZZZZ\xB3"
     "    \x18"
     ", \x19"
     "       - scroll up/down one file                             \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {11,
     "ZZZZZ\xB3"
     "    PgUp, PgDn - scroll up/down one screen                           \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {12,
     "ZZZZZ\xB3"
     "    Home - go to first screen      End - go to last screen           \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {13,
     "ZZZZZ\xB3"
     "    Tab: - change summary information at bottom of screen. Default   \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*5 17*60 1F 07*4"},
    {14,
     "ZZZZZ\xB3"
     "      is information on file space etc. Others give quick help.      \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {15,
     "ZZZZZ\xB3"
     "    Sort: n - by name  e - by extension  s - by size                 \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*5 17*60 1F 07*4"},
    {16,
     "ZZZZZ\xB3"
     "          a - by age   f - by file attribute                         \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {17,
     "ZZZZZ\xB3"
     "          % - by storage efficiency      r - reverse sort order      \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {18,
     "ZZZZZ\xB3"
     "    Others: c - upper/lower case  p - print list  u - user defined   \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*8 17*57 1F 07*4"},
    {19,
     "ZZZZZ\xB3"
     "        *** PgDn - more help;  any other key to continue ***         \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*56 17*9 1F 07*4"},
    {20,
     "ZZZZZ\xC0" + std::string(69, '\xC4') +
         "\xD9"
         "ZZZZ",
     "07*5 1F*71 07*4"},
};
// Covers the same rows 3 to 20 as page 1, so after a page turn a character or colour left over
// from page 1 shows up as a mismatch.
const HelpRowExpected page2_rows[] = {
    {3,
     "ZZZZZ\xDA" + std::string(69, '\xC4') +
         "\xBF"
         "ZZZZ",
     "07*5 1F*71 07*4"},
    {4,
     "ZZZZZ\xB3"
     "      VELK 9.1 - directory lister   HELP! 2 of 2                     \xB3"
     "ZZZZ",
     "07*5 1F 17*6 1E*42 17*21 1F 07*4"},
    {5,
     "ZZZZZ\xB3"
     "                      \"Active file\" keys                             \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*55 17*10 1F 07*4"},
    {6,
     "ZZZZZ\xB3"
     "    File select:                                                     \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*12 17*53 1F 07*4"},
    {7,
     "ZZZZZ\xB3"
     "    left arrow, right arrow - move backwards and forwards            \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {8,
     "ZZZZZ\xB3"
     "    through current screen list. NOTE: up and down arrow             \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {9,
     "ZZZZZ\xB3"
     "    file-by-file scroll is disabled when in \"active\" mode. Press     \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {10,
     "ZZZZZ\xB3"
     "    Spacebar, PgUp, PgDn, End or Home to re-enable.                  \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {11,
     "ZZZZZ\xB3"
     "    Enter: change to highlighted directory.                          \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*7 17*58 1F 07*4"},
    {12,
     "ZZZZZ\xB3"
     "    Del: mark/unmark highlighted file for deletion (Del is a toggle).\xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*5 17*60 1F 07*4"},
    {13,
     "ZZZZZ\xB3"
     "    Marked files can be deleted before changing directory or         \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {14,
     "ZZZZZ\xB3"
     "    exiting VELK.                                                    \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {15,
     "ZZZZZ\xB3"
     "    + (or =): - toggle file protect/unprotect                        \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*9 17*56 1F 07*4"},
    {16,
     "ZZZZZ\xB3"
     "    File viewers (if available in your path):                        \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*41 17*24 1F 07*4"},
    {17,
     "ZZZZZ\xB3"
     "    v - OCLO (WordPerfect, Word, Write, ASCII) (your viewer)         \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {18,
     "ZZZZZ\xB3"
     "    l - LIST (ASCII) (your viewer)                                   \xB3"
     "ZZZZ",
     "07*5 1F 17*69 1F 07*4"},
    {19,
     "ZZZZZ\xB3"
     "      *** PgUp - previous help;  any other key to continue ***       \xB3"
     "ZZZZ",
     "07*5 1F 17*4 1E*58 17*7 1F 07*4"},
    {20,
     "ZZZZZ\xC0" + std::string(69, '\xC4') +
         "\xD9"
         "ZZZZ",
     "07*5 1F*71 07*4"},
};

// Starts each test with Z in every cell, so a cell the help does not write can be told from one it
// blanks.
struct Help : ScreenTest {
    Help() { fill_screen('Z'); }

    // Runs the help until the key script runs out, so the page it waits on stays on screen.
    void run_until_keys_end(void (*help)(Program&)) { EXPECT_THROW(help(p), KeyScriptEnded); }

    // runs expands the short form to one attribute per cell: "07*5 1F 17*69 1F 07*4" is 5 + 1 + 69
    // + 1 + 4 = 80 cells, with the box from column 5 to column 75.
    void expect_rows(const HelpRowExpected* rows, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(video.row_text(rows[i].row), rows[i].text) << "row " << rows[i].row;
            EXPECT_EQ(video.row_attrs(rows[i].row), runs(rows[i].attrs)) << "row " << rows[i].row;
        }
    }

    // Needs a screen filled with Z before the help ran. The divider must cover row 2 to the list's
    // last row, box rows included.
    void expect_divider_restored(int last_list_row) {
        for (int row = 2; row <= last_list_row; ++row) {
            EXPECT_EQ(video.cell(row, 39).ch, 0xB3) << row;
            EXPECT_EQ(video.cell(row, 39).attr, 0x1F) << row;
        }
        // The row below the list must still hold Z, which catches a divider drawn one row too far.
        // This fails where bottom lines are drawn there, so the 24-row test does its own loop.
        EXPECT_EQ(video.cell(last_list_row + 1, 39).ch, 'Z');
    }
};

TEST_F(Help, PageOneInItsBox) {
    // With no keys scripted, the first wait ends the run and page 1 is left as first drawn, its
    // column 39 not yet overwritten by the divider.
    run_until_keys_end(help_page1);
    expect_rows(page1_rows, std::size(page1_rows));
    // Row 2 lies above the box but belongs to the list. It is still all Z here because the divider
    // is put back on closing, not on drawing.
    for (int row : {0, 1, 2, 21, 24}) EXPECT_EQ(video.row_text(row), padded("", 'Z'));
}

TEST_F(Help, PgDnTurnsToPageTwo) {
    video.keys = {k_pgdn};
    run_until_keys_end(help_page1);
    expect_rows(page2_rows, std::size(page2_rows));
}

TEST_F(Help, PgDnThenPgUpThenEscClosesOnPageOneWithoutEndingTheProgram) {
    // Page 1 to 2, back to 1, then closed. Unlike the tests above, this one must return without
    // KeyScriptEnded, and an empty queue afterwards shows that all three keys were read.
    video.keys = {k_pgdn, k_pgup, k_esc};
    EXPECT_NO_THROW(help_page1(p));
    EXPECT_TRUE(video.keys.empty());
    // The box of page 1 stays until the caller draws the page; column 39 shows the divider.
    EXPECT_EQ(video.row_text(4).substr(12, 42), "VELK 9.1 - directory lister\xB3  HELP! 1 of 2");
    // The box's inside starts at column 6, so column 39 is its character 33, counted from 0. On
    // this row that is the l of "filename", which the divider replaces.
    EXPECT_EQ(video.row_text(5),
              "ZZZZZ\xB3    Usage: velk [drive:][path][fi\xB3"
              "ename]                             "
              "\xB3ZZZZ");
    // The divider splits the 69 inner cells into 33 and 35 around its own 1F cell.
    EXPECT_EQ(video.row_attrs(5), runs("07*5 1F 17*33 1F 17*35 1F 07*4"));
    expect_divider_restored(20);
}

TEST_F(Help, KeysThatDoNotTurnThePageClose) {
    struct Case {
        void (*help)(Program&);
        std::deque<int> keys;
        const char* title;  // the page on screen when the help closed
    };
    // A paging key closes the help when there is no page in its direction. The last case starts on
    // page 2 and closes on page 1, so either function can lead to the other page.
    const Case cases[] = {
        {help_page1, {k_pgup}, "HELP! 1 of 2"},          // PgUp on page 1
        {help_page1, {k_pgdn, k_pgdn}, "HELP! 2 of 2"},  // PgDn on page 2
        {help_page1, {k_enter}, "HELP! 1 of 2"},         // Enter
        {help_page2, {k_esc}, "HELP! 2 of 2"},           // Esc
        {help_page2, {k_pgup, k_f1}, "HELP! 1 of 2"},    // PgUp, then F1
    };
    for (const Case& c : cases) {
        // Wipes the box and divider of the case before; otherwise the divider check could pass on
        // leftovers.
        fill_screen('Z');
        video.keys = c.keys;
        EXPECT_NO_THROW(c.help(p));
        EXPECT_TRUE(video.keys.empty());
        // The page title starts at column 42, to the right of the divider, so it is still whole
        // after closing.
        EXPECT_EQ(video.row_text(4).substr(42, 12), c.title);
        expect_divider_restored(20);
    }
}

TEST_F(Help, TurningManyTimesThenClosing) {
    video.keys.clear();
    // Each pair of keys goes to page 2 and back, so 1,000 turns end on page 1. All happen within
    // one call, so page turning that nested one call in another would go that deep here.
    for (int i = 0; i < 500; ++i) {
        video.keys.push_back(k_pgdn);
        video.keys.push_back(k_pgup);
    }
    // One more PgDn moves to page 2, which is why the title expected at the end is "2 of 2".
    video.keys.push_back(k_pgdn);
    video.keys.push_back(k_space);  // Space closes page 2
    EXPECT_NO_THROW(help_page1(p));
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(video.row_text(4).substr(42, 12), "HELP! 2 of 2");
}

TEST_F(Help, DividerRestoredOutsideTheBoxOnAFiftyLineLayout) {
    use_50_lines();
    fill_screen('Z');
    video.keys = {k_esc};
    help_page1(p);
    // The list now reaches row 45, but the box still ends at row 20. The divider has to follow the
    // list's height and not the box's.
    expect_divider_restored(45);
    // Row 30 is below the box: the divider's cell changes there, and the 79 cells around it keep Z
    // in 07.
    EXPECT_EQ(video.row_text(30), std::string(39, 'Z') + "\xB3" + std::string(40, 'Z'));
    EXPECT_EQ(video.row_attrs(30), runs("07*39 1F 07*40"));
}

TEST_F(Help, DirectVideoPathDrawsTheSamePage) {
    p.control.bios_output = 0;
    // Enters at page 2 directly, without a page turn, and must match the same table as the other
    // output path.
    run_until_keys_end(help_page2);
    expect_rows(page2_rows, std::size(page2_rows));
}

// On a 24-row screen the box's last row is the first bottom line: closing the help draws
// the bottom lines again, and the divider only down to the list's last row, 19.
TEST_F(Help, OnATwentyFourRowScreenClosingDrawsTheBottomLinesAgain) {
    video.set_rows(24);
    // The screen's row count and the program's last row must agree: 24 rows are numbered 0 to 23.
    p.control.last_row = 23;
    fill_screen('Z');
    // The page number is set before the texts are prepared, so that the bottom lines are those of
    // page 2, the ones checked below.
    p.screen.info_page = 2;
    set_info_texts(p);
    video.keys = {k_esc};
    help_page1(p);
    // The list ends at row 19 here because the three bottom lines take rows 20 to 22.
    for (int row = 2; row <= 19; ++row) EXPECT_EQ(video.cell(row, 39).ch, 0xB3) << row;
    // C0 is the box's lower left corner, drawn on row 20. Finding none shows that the first bottom
    // line has replaced the box's edge.
    EXPECT_EQ(video.row_text(20).find('\xC0'), std::string::npos);
    // All 80 cells must be rewritten in the frame colour; a Z left over would mean a line drawn
    // without its padding.
    for (int row = 20; row <= 22; ++row) {
        EXPECT_EQ(video.row_attrs(row), runs("1F*80")) << row;
        EXPECT_EQ(video.row_text(row).find('Z'), std::string::npos) << row;
    }
    // This text is on the middle one of the three bottom lines, hence row 21.
    EXPECT_NE(video.row_text(21).find("Enter: change directory"), std::string::npos);
    // The last row lies outside the bottom lines and must stay untouched.
    EXPECT_EQ(video.row_text(23), padded("", 'Z'));
}

}  // namespace
}  // namespace velk
