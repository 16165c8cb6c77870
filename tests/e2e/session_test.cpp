// velk as a Linux user runs it, end to end in tmux: Ctrl-C and the other ending signals give
// the terminal back and delete nothing, a listing written past the file size limit leaves no
// temporary file and the program goes on, a terminal shrunk below the screen drops the keys
// typed meanwhile, and an 80 x 24 terminal gets the whole screen on 24 rows.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A directory of its own with an 8.3 name: run/ (the working directory, with settings that
// sort by name) and listed/ with F01.TXT to F40.TXT, 41 entries with "..".
struct SessionEndToEnd : ::testing::Test {
    fs::path base;
    fs::path run;
    fs::path listed;

    void SetUp() override {
        base = make_fixture_directory("vs");
        run = base / "run";
        listed = base / "listed";
        fs::create_directory(run);
        fs::create_directory(listed);
        for (int i = 1; i <= 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.txt", i);
            std::ofstream(listed / name) << "file " << i << "\n";
        }
        settings("7\r\n14\r\n15\r\n3\r\n0\r\n1\r\n1\r\n112\r\n");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    void settings(const std::string& text) { std::ofstream(run / "velk9cfg.sav") << text; }

    TmuxSession::Options velk(int rows = 25) const {
        TmuxSession::Options o;
        o.program = built_program("velk");
        o.args = {listed.string() + "/"};
        o.directory = run.string();
        o.rows = rows;
        return o;
    }

    // The entry that the list shows first at (row, col) and its attribute there.
    static std::string shown_at(const Screen& s, int row, int col) {
        return s.row_cp437(row).substr(static_cast<std::size_t>(col), 12);
    }
    static std::string attr_at(const Screen& s, int row, int col) {
        return s.row_attrs(row).substr(static_cast<std::size_t>(col) * 2, 2);
    }

    // Names in the directories that are not the fixture's own.
    std::vector<std::string> strays() const {
        std::vector<std::string> out;
        for (const fs::path& dir : {run, listed})
            for (const auto& e : fs::directory_iterator(dir)) {
                const std::string name = e.path().filename().string();
                if (name != "velk9cfg.sav" && !(name.size() == 7 && name[0] == 'f'))
                    out.push_back(name);
            }
        return out;
    }
};

// Ctrl-C ends at once as SIGINT does: exit code 130, the terminal as it was, and the marked
// file is still there (no question, no deletion).
TEST_F(SessionEndToEnd, CtrlCEndsWithExitCode130AndDeletesNothing) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    s.press("Right");
    s.press("Right");  // F01.TXT, the second entry
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return attr_at(sc, 3, 0) == "70"; }))
        << s.last().dump();
    s.press("DC");
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return attr_at(sc, 3, 0) == "01"; }))
        << s.last().dump();
    s.press("C-c");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 130);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    EXPECT_TRUE(fs::exists(listed / "f01.txt"));
    // The listing stays whole; the shell goes on from the start of the unused last row.
    const Screen screen = s.capture();
    EXPECT_FALSE(screen.contains("Remove file(s)"));
    EXPECT_EQ(screen.row_cp437(0).substr(0, 9), "VELK 9.1 ");
    EXPECT_NE(screen.row_text(23).find(" free."), std::string::npos);
    EXPECT_EQ(screen.cursor_row, 24);
    EXPECT_EQ(screen.cursor_col, 0);
}

// A signal that VELK has no use for still gives the terminal back exactly.
TEST_F(SessionEndToEnd, Sigusr1GivesTheTerminalBackExactly) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    ASSERT_NE(s.modes_now(), s.modes_before());  // full-screen mode
    s.signal(SIGUSR1);
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 128 + SIGUSR1);
    EXPECT_EQ(s.modes_after(), s.modes_before());
}

// Under a file size limit the listing's write fails: the failure is told in a box with the
// name and the reason, nothing is put in place, no temporary file stays, and the program goes
// on (SIGXFSZ does not end it): the key that closes the box does nothing else, and Esc ends it.
TEST_F(SessionEndToEnd, AListingPastTheFileSizeLimitIsToldAndLeavesNoTemporaryFile) {
    auto options = velk();
    options.program = "/bin/sh";
    options.args = {"-c", "ulimit -f 1; exec \"$0\" \"$1\"", built_program("velk"),
                    listed.string() + "/"};
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const Screen listed_screen = s.last();
    s.press("p");
    ASSERT_TRUE(s.wait_for_text("File to print?")) << s.last().dump();
    s.type("out.lst");
    s.press("Enter");
    ASSERT_TRUE(s.wait_for_text("The listing could not be written to:")) << s.last().dump();
    EXPECT_TRUE(s.last().contains("out.lst")) << s.last().dump();
    EXPECT_TRUE(s.last().contains("File too large")) << s.last().dump();
    EXPECT_FALSE(fs::exists(listed / "out.lst"));
    EXPECT_EQ(strays(), std::vector<std::string>{});
    // Esc closes the box and does nothing else: the listing is back and the program runs on.
    s.press("Escape");
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return !sc.contains("could not be written") && sc.contains(" free.");
    })) << s.last().dump();
    EXPECT_TRUE(same_cells(s.last(), listed_screen)) << s.last().dump() << listed_screen.dump();
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

// Shrunk below the screen: a notice with the size needed, and a Del typed meanwhile acts on
// nothing; grown again: the whole screen painted, the highlight where it was, the keys work.
TEST_F(SessionEndToEnd, ATerminalShrunkBelowTheScreenDropsTheKeys) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    s.press("Right");
    s.press("Right");
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return attr_at(sc, 3, 0) == "70"; }))
        << s.last().dump();
    const Screen before = s.last();
    s.resize(70, 22);
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.rows() == 22 &&
               sc.row_text(0) == "VELK needs a terminal of at least 80 x 25" + blanks(70 - 41);
    })) << s.last().dump();
    s.press("DC");
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.rows() == 25 && sc.contains(" free.");
    })) << s.last().dump();
    ASSERT_TRUE(s.wait_for_change(Screen{})) << s.last().dump();
    EXPECT_TRUE(same_cells(s.last(), before)) << s.last().dump() << before.dump();
    s.press("DC");  // now it marks F01.TXT, and the highlight moves on
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return attr_at(sc, 3, 0) == "01" && attr_at(sc, 4, 0) == "70";
    })) << s.last().dump();
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_text("Remove file(s) marked for deletion? y/n")) << s.last().dump();
    s.press("n");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_TRUE(fs::exists(listed / "f01.txt"));
}

// An 80 x 24 terminal, on either output path and with the settings' 25-row choice: entries
// on rows 2 to 19 (36 a page), the bottom lines on rows 20 to 22, row 23 blank; the help
// box (rows 3 to 20) has the bottom lines drawn again when it closes.
TEST_F(SessionEndToEnd, AnEightyByTwentyFourTerminalGetsATwentyFourRowScreen) {
    for (const char* date_style : {"3", "103"}) {
        SCOPED_TRACE(date_style);
        settings(std::string("7\r\n14\r\n15\r\n") + date_style + "\r\n1\r\n1\r\n1\r\n112\r\n");
        TmuxSession s(velk(24));
        ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
        ASSERT_TRUE(s.wait_for_change(Screen{})) << s.last().dump();
        const Screen screen = s.last();
        ASSERT_EQ(screen.rows(), 24);
        EXPECT_EQ(screen.row_cp437(0).substr(0, 9), "VELK 9.1 ");
        EXPECT_EQ(screen.row_cp437(1), std::string(39, '\xCD') + '\xD1' + std::string(40, '\xCD'));
        EXPECT_EQ(shown_at(screen, 2, 0), "..          ");
        EXPECT_EQ(shown_at(screen, 19, 0), "F17      TXT");
        EXPECT_EQ(shown_at(screen, 2, 41), "F18      TXT");
        EXPECT_EQ(shown_at(screen, 19, 41), "F35      TXT");
        for (int row = 2; row <= 19; ++row) EXPECT_EQ(screen.row_cp437(row)[39], '\xB3') << row;
        EXPECT_NE(screen.row_text(20).find("40 file(s):"), std::string::npos) << screen.dump();
        EXPECT_NE(screen.row_text(21).find("Space used:"), std::string::npos);
        EXPECT_NE(screen.row_text(22).find(" free."), std::string::npos);
        EXPECT_EQ(screen.row_text(23), blanks(80));

        // A highlight move: the first entry, then the second.
        s.press("Right");
        ASSERT_TRUE(s.wait_until([](const Screen& sc) { return attr_at(sc, 2, 0) == "70"; }))
            << s.last().dump();
        s.press("Right");
        ASSERT_TRUE(s.wait_until([](const Screen& sc) {
            return attr_at(sc, 3, 0) == "70" && attr_at(sc, 2, 0) != "70";
        })) << s.last().dump();

        s.press("F1");
        ASSERT_TRUE(s.wait_until([](const Screen& sc) {
            return sc.row_cp437(20).substr(5, 1) == "\xC0";  // the box's bottom on row 20
        })) << s.last().dump();
        s.press("Escape");
        ASSERT_TRUE(s.wait_until([&](const Screen& sc) {
            return sc.row_text(20) == screen.row_text(20) && attr_at(sc, 3, 0) == "70";
        })) << s.last().dump();
        for (int row = 20; row <= 23; ++row)
            EXPECT_EQ(s.last().row_text(row), screen.row_text(row)) << row;

        // A page holds 36 entries: PgDn shows F36 to F40.
        s.press("Space");
        s.press("PageDown");
        ASSERT_TRUE(s.wait_until([](const Screen& sc) {
            return shown_at(sc, 2, 0) == "F36      TXT";
        })) << s.last().dump();
        EXPECT_EQ(shown_at(s.last(), 6, 0), "F40      TXT");
        s.press("Escape");
        ASSERT_EQ(s.wait_for_exit(), 0);
    }
}

}  // namespace
}  // namespace velk::test
