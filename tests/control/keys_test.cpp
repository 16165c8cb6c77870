// The key table's sort keys, size-column keys and small keys: what each does and when it
// is ignored, and that the loop ends only through Esc.
#include "control/keys.h"

#include <algorithm>

#include "tests/control/control_fixture.h"

namespace velk {
namespace {

struct KeysTest : ControlFixture {
    // Files with sizes and wastes in different orders: F000 is the largest, F009 the
    // smallest; the waste grows with the index.
    void fill_sizes() {
        for (int i = 0; i < 10; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d", i);
            set_entry(i, name, "TXT", 2048 * (10 - i) - 100 * i);
        }
        p.table.entry_count = 10;
        show();
    }
    std::string order() const {
        std::string s;
        for (int i = 0; i < p.table.entry_count; ++i) s += p.table.entries[i].name[3];
        return s;
    }
};

TEST_F(KeysTest, ASortKeyForTheSortInForceDoesNothing) {
    fill_sizes();
    std::reverse(p.table.entries.begin(), p.table.entries.begin() + 10);
    show();
    handle_key(p, k_n);
    EXPECT_EQ(order(), "0123456789");
    EXPECT_EQ(p.control.sort_mode, 1);
    std::swap(p.table.entries[0], p.table.entries[1]);
    const uint64_t before = video.generation();
    handle_key(p, k_n);
    EXPECT_EQ(order(), "1023456789");
    EXPECT_EQ(video.generation(), before);
}

TEST_F(KeysTest, SAfterWSortsByWaste) {
    fill_sizes();
    handle_key(p, k_s);
    EXPECT_EQ(p.control.sort_mode, 2);
    EXPECT_EQ(order(), "9876543210");  // smallest first
    handle_key(p, k_w);
    EXPECT_EQ(p.control.size_mode, 1);
    EXPECT_EQ(p.control.sort_mode, 9);
    EXPECT_EQ(order(), "9876543210");  // the table is not sorted again
    EXPECT_EQ(video.row_text(0).substr(19, 24), " F1: help WASTE         ");
    handle_key(p, k_s);
    EXPECT_EQ(order(), "0123456789");  // by waste, smallest first
    EXPECT_EQ(p.control.top_index, 0);
}

TEST_F(KeysTest, RIsIgnoredAfterASizeKey) {
    fill_sizes();
    for (int key : {k_d, k_w, k_t}) {
        press({k_n, k_x});  // a size key that changes the column
        handle_key(p, key);
        EXPECT_EQ(p.control.sort_mode, 9);
        const uint64_t before = video.generation();
        handle_key(p, k_r);
        EXPECT_EQ(video.generation(), before) << "after key " << key;
        EXPECT_EQ(p.control.sort_mode, 9);
    }
}

TEST_F(KeysTest, ROnTheSecondPageKeepsTheTopIndex) {
    fill(100);
    press({k_n, k_pgdn, k_r});
    EXPECT_EQ(p.control.sort_mode, 11);
    EXPECT_EQ(p.control.top_index, 38);
    EXPECT_EQ(p.control.end_index, 76);
    // Position 38 of the reversed table holds F061.
    EXPECT_EQ(video.row_text(2).substr(0, 39), line(61));
    handle_key(p, k_r);
    EXPECT_EQ(p.control.sort_mode, 1);
    expect_page(38, 76);
}

// A sort value that names no sort (one the settings file gave) is turned by R all the same;
// nothing is sorted, and the mode ends with the highlight that the page draw removes.
TEST_F(KeysTest, ROnASortValueThatNamesNoSort) {
    p.control.sort_mode = 7;
    fill_sizes();
    press({k_right, k_right, k_r});
    EXPECT_EQ(p.control.sort_mode, 17);
    EXPECT_EQ(order(), "0123456789");
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(highlighted(), -1);
    handle_key(p, k_r);
    EXPECT_EQ(p.control.sort_mode, 7);
}

TEST_F(KeysTest, XKeepsTheSortInForce) {
    fill_sizes();
    press({k_s, k_x});
    EXPECT_EQ(p.control.sort_mode, 2);
    EXPECT_EQ(p.control.size_mode, 4);
    const uint64_t before = video.generation();
    handle_key(p, k_s);
    EXPECT_EQ(video.generation(), before);
    EXPECT_EQ(order(), "9876543210");
}

TEST_F(KeysTest, ASortEndsActiveMode) {
    fill(100);
    press({k_pgdn, k_right, k_right, k_e});
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(p.control.active_index, 0);
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(highlighted(), -1);
    handle_key(p, k_right);
    EXPECT_EQ(highlighted(), 0);
}

// Each sort key sets its mode, ends the mode from the first page, and is ignored while its
// sort is in force.
TEST_F(KeysTest, EverySortKeySetsItsModeOnce) {
    const std::pair<int, int> keys[] = {{k_n, 1}, {k_s, 2}, {k_e, 3},
                                        {k_a, 4}, {k_f, 5}, {k_percent, 6}};
    fill(50);
    for (auto [key, mode] : keys) {
        SCOPED_TRACE(key);
        press({k_pgdn, k_right});
        handle_key(p, key);
        EXPECT_EQ(p.control.sort_mode, mode);
        EXPECT_EQ(p.control.top_index, 0);
        EXPECT_EQ(p.control.active_mode, 0);
        const uint64_t before = video.generation();
        handle_key(p, key);
        EXPECT_EQ(video.generation(), before);
    }
}

// Each size key shows its column with its label, ends the mode, drops the sort in force
// (X keeps it), and is ignored while its column is shown.
TEST_F(KeysTest, EverySizeKeyShowsItsColumnOnce) {
    struct Case {
        int key;
        int mode;
        const char* label;
        int sort_after;
    };
    const Case cases[] = {{k_w, 1, " F1: help WASTE         ", 9},
                          {k_x, 4, " F1: help SIZE/WASTE/EFF", 2},
                          {k_t, 2, " F1: help TOTAL         ", 9},
                          {k_d, 0, " F1: help DOS           ", 9}};
    fill(50);
    const uint64_t at_start = video.generation();
    handle_key(p, k_d);  // the DOS column is shown from the start
    EXPECT_EQ(video.generation(), at_start);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        press({k_s, k_pgdn, k_right});
        handle_key(p, c.key);
        EXPECT_EQ(p.control.size_mode, c.mode);
        EXPECT_EQ(video.row_text(0).substr(19, 24), c.label);
        EXPECT_EQ(p.control.sort_mode, c.sort_after);
        EXPECT_EQ(p.control.active_mode, 0);
        EXPECT_EQ(p.control.top_index, 38);  // the page keeps its place
        EXPECT_EQ(highlighted(), -1);
        const uint64_t before = video.generation();
        handle_key(p, c.key);
        EXPECT_EQ(video.generation(), before);
        handle_key(p, k_n);  // a sort in force for the next case's S to change
    }
}

TEST_F(KeysTest, TabCyclesTheBottomPages) {
    fill(10);
    const int expected[] = {4, 1, 2, 3, 4};
    for (int page : expected) {
        handle_key(p, k_tab);
        EXPECT_EQ(p.screen.info_page, page);
    }
    EXPECT_EQ(video.row_text(21).find("File size information choices") != std::string::npos, true);
}

TEST_F(KeysTest, TabKeepsTheHighlight) {
    fill(10);
    press({k_right, k_right, k_tab});
    EXPECT_EQ(p.control.active_mode, 1);
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(KeysTest, CTogglesLowerCaseAndEndsActiveMode) {
    fill(10);
    press({k_right, k_c});
    EXPECT_EQ(p.control.lower_case, 1);
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(video.row_text(2).substr(0, 39), "f000     txt        100 10:00a 01-15-93");
    EXPECT_EQ(highlighted(), -1);
    handle_key(p, k_c);
    EXPECT_EQ(video.row_text(2).substr(0, 39), line(0));
}

TEST_F(KeysTest, SpaceEndsActiveModeOnly) {
    fill(10);
    uint64_t before = video.generation();
    handle_key(p, k_space);
    EXPECT_EQ(video.generation(), before);
    press({k_right, k_space});
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(highlighted(), -1);
}

TEST_F(KeysTest, KeysOutsideTheTableAreIgnored) {
    fill(100);
    const uint64_t before = video.generation();
    for (int key : {0, 2, 14, 16, 23, 44, 60, 74, 78, 82, 84, 200}) handle_key(p, key);
    EXPECT_EQ(video.generation(), before);
}

TEST_F(KeysTest, TheLoopRunsKeysUntilEsc) {
    fill(100);
    video.keys = {k_pgdn, k_pgdn, k_esc, k_home};
    try {
        key_loop(p);
        FAIL() << "the loop returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(p.control.top_index, 76);
    EXPECT_EQ(video.keys.size(), 1u);
}

// P ends the mode before the question and puts the divider and the page back over its box.
TEST_F(KeysTest, PEndsTheModeAndRepairsThePageAfterTheQuestion) {
    fill(100);
    press({k_right, k_right});
    video.memory_console.lines = {"LIST.TXT"};
    handle_key(p, k_p);
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(highlighted(), -1);
    EXPECT_TRUE(dos.exists("C:\\DOS\\LIST.TXT"));
    for (int row = 2; row <= 20; ++row) EXPECT_EQ(video.cell(row, 39).ch, 0xB3) << row;
    expect_page(0, 38);
}

// U runs the user's batch file, then draws title, page and bottom lines again over whatever
// it left on the screen, with the mode ended.
TEST_F(KeysTest, URedrawsTheWholeScreenAfterTheUserCommand) {
    fill(100);
    press({k_pgdn, k_right});
    const std::string title = video.row_text(0);
    const std::string bottom = video.row_text(21);
    dos.on_command = [&](const std::string&) {
        for (int i = 0; i < 80 * 25; ++i) video.store(i, '#', 0x4F);
    };
    handle_key(p, k_u);
    EXPECT_EQ(dos.commands, std::vector<std::string>{"velkuser.bat"});
    EXPECT_FALSE(dos.exists("C:\\DOS\\VELKUSER.FIL"));
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(highlighted(), -1);
    EXPECT_EQ(video.row_text(0), title);
    EXPECT_EQ(video.row_text(1), std::string(39, '\xCD') + "\xD1" + std::string(40, '\xCD'));
    expect_page(38, 76);
    EXPECT_EQ(video.row_text(21), bottom);
}

}  // namespace
}  // namespace velk
