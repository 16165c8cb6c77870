// The active-file cursor: the arrows start the mode and move the highlight through the page
// in the order it is shown, turning pages at its edges; a move draws only the two entries
// concerned; after the help the highlight is put back on the same entry.
#include "control/active.h"

#include "tests/control/control_fixture.h"

namespace velk {
namespace {

using ActiveTest = ControlFixture;

struct StateCase {
    const char* what;
    std::vector<int> before;
    int key;
    int mode;
    int index;
    int top;
    int shown;  // the entry highlighted on the screen, -1 for none
};

TEST_F(ActiveTest, StateTable) {
    std::vector<int> to_37(38, k_right);  // the first page's last entry highlighted
    std::vector<int> to_99 = {k_end};
    to_99.insert(to_99.end(), 38, k_right);
    const StateCase cases[] = {
        {"off, right", {}, k_right, 1, 0, 0, 0},
        {"off, left", {}, k_left, 1, -1, 0, -1},
        {"nothing highlighted, right", {k_left}, k_right, 1, 0, 0, 0},
        {"nothing highlighted, left", {k_left}, k_left, 1, -1, 0, -1},
        {"entry i, right", {k_right, k_right}, k_right, 1, 2, 0, 2},
        {"last of the page, right", to_37, k_right, 1, 38, 38, 38},
        {"last of the table, right", to_99, k_right, 1, 99, 62, 99},
        {"entry i, left", {k_right, k_right, k_right}, k_left, 1, 1, 0, 1},
        {"first of the page, left", {k_pgdn, k_right}, k_left, 1, 37, 0, 37},
        {"entry 0, left", {k_right}, k_left, 1, 0, 0, 0},
        {"on, Space", {k_right, k_right}, k_space, 0, 1, 0, -1},
        {"off after left, Up ignored", {k_pgdn, k_left}, k_up, 1, 37, 38, -1},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_control();
        fill(100);
        for (int key : c.before) handle_key(p, key);
        handle_key(p, c.key);
        EXPECT_EQ(p.control.active_mode, c.mode);
        EXPECT_EQ(p.control.active_index, c.index);
        EXPECT_EQ(p.control.top_index, c.top);
        EXPECT_EQ(highlighted(), c.shown);
    }
}

TEST_F(ActiveTest, AMoveDrawsOnlyTheTwoEntries) {
    fill(100);
    handle_key(p, k_right);
    video.store(10 * 80 + 20, 'Z', 0x4F);  // inside entry 8: untouched by a move from 0 to 1
    handle_key(p, k_right);
    EXPECT_EQ(video.cell(10, 20).ch, 'Z');
    EXPECT_EQ(video.row_attrs(2).substr(0, 78), attrs(39, "07"));
    EXPECT_EQ(video.row_attrs(3).substr(0, 78), attrs(39, "70"));
    EXPECT_EQ(video.row_text(3).substr(0, 39), line(1));
}

TEST_F(ActiveTest, RightArrowOnTheLastEntryTurnsToTheNextPage) {
    fill(100);
    press_n(k_right, 38);
    EXPECT_EQ(highlighted(), 37);
    handle_key(p, k_right);
    EXPECT_EQ(p.control.top_index, 38);
    EXPECT_EQ(p.control.end_index, 76);
    EXPECT_EQ(highlighted(), 38);
    EXPECT_EQ(video.row_text(2), list_row(38, 57));
    EXPECT_EQ(entries_in(normal), 37);

    handle_key(p, k_left);
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(highlighted(), 37);
    EXPECT_EQ(entries_in(normal), 37);
    expect_page(0, 38);
}

TEST_F(ActiveTest, LeftTurnAfterTenDownsLeavesEveryOtherEntryInPlace) {
    fill(100);
    press_n(k_down, 10);
    handle_key(p, k_right);
    EXPECT_EQ(p.control.active_index, 10);
    EXPECT_EQ(highlighted(), 10);
    handle_key(p, k_left);
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(highlighted(), 37);
    expect_page(0, 38);
    EXPECT_EQ(video.row_text(11).substr(41), line(28));
    EXPECT_EQ(video.row_attrs(11).substr(82), attrs(39, "07"));
    EXPECT_EQ(entries_in(normal), 37);
}

TEST_F(ActiveTest, AfterOneDownEveryRightLeavesOneEntryHighlighted) {
    fill(100);
    handle_key(p, k_down);
    handle_key(p, k_right);
    expect_page(1, 39);
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(p.control.redraw_after_down, 0);
    for (int k = 2; k <= 38; ++k) {
        handle_key(p, k_right);
        ASSERT_EQ(highlighted(), k);
        ASSERT_EQ(entries_in(normal), 37);
    }
}

TEST_F(ActiveTest, TurnsLookAtTheIndexWithTheModeOff) {
    fill(100);
    press({k_pgdn, k_right, k_space, k_left});
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(p.control.active_mode, 1);
    EXPECT_EQ(p.control.active_index, -1);
    EXPECT_EQ(highlighted(), -1);

    fill(100);
    reset_control();
    show();
    press_n(k_right, 38);
    press({k_space, k_right});
    EXPECT_EQ(p.control.top_index, 38);
    EXPECT_EQ(highlighted(), 38);
}

struct HelpCase {
    const char* what;
    std::vector<int> before;
    int shown;
    int direction;
};

TEST_F(ActiveTest, HelpPutsTheHighlightBack) {
    std::vector<int> to_37(38, k_right);
    const HelpCase cases[] = {
        {"last of the page", to_37, 37, 100},
        {"first of the page after a left move", {k_pgdn, k_right, k_right, k_left}, 38, 101},
        {"middle after right moves", {k_right, k_right, k_right, k_right}, 3, 101},
        {"middle after a left move", {k_right, k_right, k_right, k_left}, 1, 100},
        {"nothing highlighted", {k_left}, 0, 100},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_control();
        fill(100);
        for (int key : c.before) handle_key(p, key);
        video.keys.push_back(k_esc);  // closes the help; the program goes on
        handle_key(p, k_f1);
        EXPECT_TRUE(video.keys.empty());
        EXPECT_EQ(highlighted(), c.shown);
        EXPECT_EQ(p.control.last_direction, c.direction);
        EXPECT_EQ(entries_in(normal), 37);
        EXPECT_EQ(video.row_text(0), "VELK 9.1 C:\\DOS\\*.* F1: help DOS" + std::string(48, ' '));
        for (int row = 2; row <= 20; ++row) EXPECT_EQ(video.cell(row, 39).ch, 0xB3) << row;
        EXPECT_EQ(video.row_text(4).find("HELP!"), std::string::npos);
    }
}

// Neither arrow moves on a page of one entry; after the help is drawn over it and the page
// drawn again, no move finds an entry, so nothing is highlighted.
TEST_F(ActiveTest, APageOfOneEntryShowsNoHighlightAfterTheHelp) {
    fill(1);
    press({k_right, k_right, k_left});
    EXPECT_EQ(highlighted(), 0);
    video.keys.push_back(k_esc);
    handle_key(p, k_f1);
    EXPECT_EQ(p.control.active_index, 0);
    EXPECT_EQ(highlighted(), -1);
}

TEST_F(ActiveTest, HelpWithTheModeOffDrawsThePageAndTheDivider) {
    fill(100);
    video.keys.push_back(k_pgdn);  // page 2 of the help
    video.keys.push_back(k_x);     // closes it; the closing key has no other effect
    handle_key(p, k_f1);
    EXPECT_EQ(p.control.size_mode, 0);
    for (int row = 2; row <= 20; ++row) EXPECT_EQ(video.cell(row, 39).ch, 0xB3) << row;
    expect_page(0, 38);
    EXPECT_EQ(highlighted(), -1);
}

}  // namespace
}  // namespace velk
