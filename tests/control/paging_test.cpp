// Paging: Home, End, PgUp and PgDn set and draw pages; Up and Down move the list by one row,
// scrolling the two columns and drawing only the two entries that come into view; keys that
// would change nothing draw nothing.
#include "control/paging.h"

#include "tests/control/control_fixture.h"

namespace velk {
namespace {

using PagingTest = ControlFixture;

// End on the last page changes nothing, so End is pressed from the first page again.
TEST_F(PagingTest, PageKeysOverAHundredEntries) {
    fill(100);
    struct Step {
        int key;
        int top;
        int end;
    };
    const Step steps[] = {
        {k_pgdn, 38, 76}, {k_pgdn, 76, 100}, {k_end, 76, 100}, {k_home, 0, 38},
        {k_end, 62, 100}, {k_pgup, 24, 62},  {k_home, 0, 38},
    };
    for (const Step& s : steps) {
        handle_key(p, s.key);
        EXPECT_EQ(p.control.top_index, s.top) << "key " << s.key;
        EXPECT_EQ(p.control.end_index, s.end) << "key " << s.key;
        expect_page(s.top, s.end);
    }
}

TEST_F(PagingTest, DownAndUpDrawOnlyTheEntriesThatAppear) {
    fill(100);
    // A mark on a blank cell inside entry 22's line (between its name and its extension): a
    // scroll carries it along, a full page draw would wipe it.
    video.store(5 * 80 + 46, 'Z', 0x4F);

    handle_key(p, k_down);
    EXPECT_EQ(p.control.top_index, 1);
    EXPECT_EQ(p.control.end_index, 39);
    EXPECT_EQ(video.row_text(20), line(19) + "\xB3 " + line(38));
    EXPECT_EQ(video.row_text(2), line(1) + "\xB3 " + line(20));
    EXPECT_EQ(video.cell(4, 46).ch, 'Z');
    EXPECT_EQ(p.control.redraw_after_down, 1);
    EXPECT_EQ(p.control.redraw_after_up, 0);
    EXPECT_EQ(p.table.entries[19].row, 20);
    EXPECT_EQ(p.table.entries[19].col, 0);
    EXPECT_EQ(p.table.entries[38].row, 20);
    EXPECT_EQ(p.table.entries[38].col, 41);
    // The other entries keep the positions of the full draw, one row off now.
    EXPECT_EQ(p.table.entries[5].row, 7);

    handle_key(p, k_up);
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(p.control.end_index, 38);
    EXPECT_EQ(video.row_text(2), line(0) + "\xB3 " + line(19));
    EXPECT_EQ(video.cell(5, 46).ch, 'Z');
    EXPECT_EQ(p.control.redraw_after_up, 1);
    EXPECT_EQ(p.control.redraw_after_down, 0);
    EXPECT_EQ(p.table.entries[0].row, 2);
    EXPECT_EQ(p.table.entries[19].col, 41);
    // Everything else is where a full draw would put it (apart from the mark).
    video.store(5 * 80 + 46, ' ', normal);
    expect_page(0, 38);
}

TEST_F(PagingTest, UpBlanksAnEmptyRightColumnInTheNormalColour) {
    p.control.colour_normal = 0x1E;
    fill(45);
    press({k_pgdn, k_up});
    for (int row = 2; row <= 20; ++row)
        EXPECT_EQ(video.row_attrs(row).substr(80), attrs(40, "1E")) << "row " << row;
    // Entry 44 at the foot of the left column in its own colour, blank rows below it.
    EXPECT_EQ(video.row_attrs(9).substr(0, 78), attrs(39, "07"));
    EXPECT_EQ(video.row_attrs(10).substr(0, 78), attrs(39, "1E"));
}

TEST_F(PagingTest, FortyFiveEntries) {
    fill(45);
    handle_key(p, k_pgdn);
    EXPECT_EQ(p.control.top_index, 38);
    EXPECT_EQ(p.control.end_index, 45);
    expect_page(38, 45);  // left column only

    handle_key(p, k_up);
    EXPECT_EQ(p.control.top_index, 37);
    EXPECT_EQ(p.control.end_index, 45);
    expect_page(37, 45);  // 37 to 44 down the left column, the right one blank
}

TEST_F(PagingTest, ATableOfOnePageIgnoresEveryPagingKey) {
    fill(10);
    const uint64_t before = video.generation();
    for (int key : {k_home, k_end, k_pgup, k_pgdn, k_up, k_down}) handle_key(p, key);
    EXPECT_EQ(video.generation(), before);
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(p.control.end_index, 10);
}

TEST_F(PagingTest, EdgeKeysThatChangeNothingDrawNothing) {
    fill(100);
    uint64_t before = video.generation();
    press({k_home, k_pgup, k_up});
    EXPECT_EQ(video.generation(), before);
    press({k_end});
    before = video.generation();
    press({k_end, k_pgdn, k_down});
    EXPECT_EQ(video.generation(), before);
    EXPECT_EQ(p.control.top_index, 62);
}

TEST_F(PagingTest, FiftyLineScreenDrawsDownOnRow45) {
    use_50_lines();
    fill(100);
    EXPECT_EQ(p.control.end_index, 88);
    expect_page(0, 88);
    handle_key(p, k_down);
    EXPECT_EQ(video.row_text(45), line(44) + "\xB3 " + line(88));
    expect_page(1, 89);
}

TEST_F(PagingTest, UpAndDownAreIgnoredInActiveMode) {
    fill(100);
    handle_key(p, k_pgdn);
    handle_key(p, k_left);  // the mode starts with nothing highlighted
    const uint64_t before = video.generation();
    press({k_up, k_down});
    EXPECT_EQ(video.generation(), before);
    EXPECT_EQ(p.control.top_index, 38);
}

TEST_F(PagingTest, PagingKeysEndActiveMode) {
    for (int key : {k_home, k_end, k_pgup, k_pgdn}) {
        fill(100);
        press({k_pgdn, k_right, k_right});  // second page, entry 39 highlighted
        ASSERT_EQ(p.control.active_mode, 1);
        handle_key(p, key);
        EXPECT_EQ(p.control.active_mode, 0) << "key " << key;
        EXPECT_EQ(highlighted(), -1) << "key " << key;
    }
}

TEST_F(PagingTest, HomeOnTheFirstPageKeepsTheHighlight) {
    fill(100);
    press({k_right, k_right, k_home});
    EXPECT_EQ(p.control.active_mode, 1);
    EXPECT_EQ(highlighted(), 1);
}

// After a short last page and Up, the next page begins right after the last entry shown.
TEST_F(PagingTest, PgDnAfterUpFromAShortLastPage) {
    fill(100);
    press({k_pgdn, k_pgdn});  // 76..99, 24 entries drawn
    press_n(k_up, 15);        // 61..98: the end of the table is no longer shown
    EXPECT_EQ(p.control.top_index, 61);
    EXPECT_EQ(p.control.end_index, 99);
    handle_key(p, k_pgdn);
    EXPECT_EQ(p.control.top_index, 99);
    EXPECT_EQ(p.control.end_index, 100);
    expect_page(99, 100);
}

}  // namespace
}  // namespace velk
