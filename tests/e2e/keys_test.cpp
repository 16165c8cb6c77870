// The keys end to end: velk runs in a private tmux server on a directory of its own on the
// real disk. Del and Esc with Y remove exactly the marked files, = and + toggle the write
// permission and the flag, Enter and ".." move through directories with the title following,
// F1 shows and closes the help, and Esc ends the program with exit code 0 and the terminal's
// modes as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

// A fresh directory with A.TXT to D.TXT, the subdirectory SUB with INNER.TXT, and a settings
// file that sorts by name (the host's directory order differs between filesystems).
struct KeysEndToEnd : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = make_fixture_directory("vk");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) write(dir / name, name);
        fs::create_directory(dir / "sub");
        write(dir / "sub" / "inner.txt", "inner");
        write(dir / "velk9cfg.sav", "7\r\n14\r\n15\r\n3\r\n1\r\n1\r\n1\r\n112\r\n");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir / "a.txt", fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path) << text << "\n";
    }

    TmuxSession::Options velk() const {
        TmuxSession::Options o;
        o.program = built_program("velk");
        o.directory = dir.string();
        return o;
    }

    // Where the list shows the entry `name` ("A.TXT" is shown as "A        TXT"): its page
    // index, or -1.
    static int index_shown(const Screen& screen, const std::string& name) {
        for (int col : {0, 41})
            for (int row = 2; row <= 20; ++row)
                if (screen.row_cp437(row).compare(col, name.size(), name) == 0)
                    return (col == 0 ? 0 : 19) + row - 2;
        return -1;
    }
    static std::pair<int, int> position(int index) {
        return index < 19 ? std::pair{2 + index, 0} : std::pair{2 + index - 19, 41};
    }
    // The attribute of an entry's first cell, as two hex digits.
    static std::string attr_at(const Screen& screen, int index) {
        const auto [row, col] = position(index);
        return screen.row_attrs(row).substr(static_cast<std::size_t>(col) * 2, 2);
    }

    // Starts the highlight and moves it onto `name` with right arrows typed ahead in one go;
    // gives its page index.
    int highlight(TmuxSession& s, const std::string& shown_name) {
        const int index = index_shown(s.capture(), shown_name);
        EXPECT_GE(index, 0) << shown_name << "\n" << s.capture().dump();
        for (int i = 0; i <= index; ++i) s.press("Right");
        EXPECT_TRUE(s.wait_until([&](const Screen& screen) {
            return attr_at(screen, index) == "70";
        })) << s.last().dump();
        return index;
    }

    static std::string entry(const std::string& base, const std::string& ext) {
        std::string text = base;
        text.resize(9, ' ');
        return text + ext;
    }
};

TEST_F(KeysEndToEnd, DelAndEscWithYRemoveExactlyTheMarkedFiles) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const int b = highlight(s, entry("B", "TXT"));
    s.press("DC");  // marked; the highlight moves on to C.TXT
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return attr_at(screen, b) == "01"; }))
        << s.last().dump();
    s.press("Right");
    s.press("DC");  // D.TXT
    const int d = index_shown(s.capture(), entry("D", "TXT"));
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return attr_at(screen, d) == "01"; }))
        << s.last().dump();

    s.press("Escape");
    ASSERT_TRUE(s.wait_for_text("Remove file(s) marked for deletion? y/n")) << s.last().dump();
    s.press("y");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    EXPECT_TRUE(fs::exists(dir / "a.txt"));
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    EXPECT_TRUE(fs::exists(dir / "c.txt"));
    EXPECT_FALSE(fs::exists(dir / "d.txt"));
    EXPECT_TRUE(fs::exists(dir / "sub" / "inner.txt"));
    EXPECT_TRUE(fs::exists(dir / "velk9cfg.sav"));
}

// Any key but Y deletes nothing; and a file replaced on the disk after the listing was read
// is not the one marked, so it stays too.
TEST_F(KeysEndToEnd, OnlyYDeletesAndNeverAFileReplacedSinceTheListing) {
    {
        TmuxSession s(velk());
        ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
        const int a = highlight(s, entry("A", "TXT"));
        s.press("DC");
        ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return attr_at(screen, a) == "01"; }));
        s.press("Escape");
        ASSERT_TRUE(s.wait_for_text("Remove file(s) marked for deletion?")) << s.last().dump();
        s.press("n");
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->code, 0);
        EXPECT_TRUE(fs::exists(dir / "a.txt"));
    }
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const int c = highlight(s, entry("C", "TXT"));
    s.press("DC");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return attr_at(screen, c) == "01"; }));
    // Another file under the same name: made beside it first, so it is a new file on the
    // disk, then renamed over it.
    write(dir / "c.new", "another file of the same name");
    fs::rename(dir / "c.new", dir / "c.txt");
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_text("Remove file(s) marked for deletion?")) << s.last().dump();
    s.press("y");
    // The file that stayed is told, until a key; then the program ends as it would have.
    ASSERT_TRUE(s.wait_for_text("1 marked file was not deleted:")) << s.last().dump();
    EXPECT_TRUE(s.last().contains("C.TXT: ")) << s.last().dump();
    s.press("x");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
    EXPECT_TRUE(fs::exists(dir / "c.txt"));
}

TEST_F(KeysEndToEnd, EqualsTogglesTheWritePermissionAndTheFlag) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const int a = highlight(s, entry("A", "TXT"));
    const auto [row, col] = position(a);
    const auto flag = [&, row = row, col = col](const Screen& screen) {
        return screen.row_cp437(row).substr(static_cast<std::size_t>(col) + 12, 1);
    };
    const auto writable = [&] {
        return (fs::status(dir / "a.txt").permissions() & fs::perms::owner_write) !=
               fs::perms::none;
    };
    ASSERT_TRUE(writable());
    s.press("=");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return flag(screen) == "+"; }))
        << s.last().dump();
    EXPECT_FALSE(writable());
    EXPECT_EQ(fs::status(dir / "a.txt").permissions() &
                  (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);
    s.press("Left");
    s.press("+");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) {
        return flag(screen) == " " && attr_at(screen, a + 1) == "70";
    })) << s.last().dump();
    EXPECT_TRUE(writable());
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(KeysEndToEnd, EnterAndDotDotMoveThroughDirectoriesWithTheTitle) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const std::string title = s.capture().row_cp437(0);
    const std::size_t spec_end = title.find("\\*.* F1: help DOS");
    ASSERT_NE(spec_end, std::string::npos) << title;
    ASSERT_EQ(title.rfind("VELK 9.1 C:\\", 0), 0u) << title;
    const std::string listed = title.substr(9, spec_end - 9);  // C:\TMP\VKEYS~1 or so

    highlight(s, entry("SUB", ""));
    s.press("Enter");
    // The title is drawn before the page: wait for both.
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) {
        return screen.row_cp437(0).find(listed + "\\SUB\\*.* F1: help DOS") != std::string::npos &&
               index_shown(screen, entry("INNER", "TXT")) >= 0;
    })) << s.last().dump();
    EXPECT_EQ(index_shown(s.last(), entry("A", "TXT")), -1);

    highlight(s, "..");
    s.press("Enter");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) {
        return screen.row_cp437(0) == title && index_shown(screen, entry("A", "TXT")) >= 0;
    })) << s.last().dump();

    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(KeysEndToEnd, F1ShowsAndClosesTheHelp) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const Screen listing = s.capture();
    s.press("F1");
    ASSERT_TRUE(s.wait_for_text("HELP! 1 of 2")) << s.last().dump();
    s.press("PageDown");
    ASSERT_TRUE(s.wait_for_text("HELP! 2 of 2")) << s.last().dump();
    s.press("Escape");  // closes the help, does not end the program
    // Every cell as before the help (the hidden cursor may stand elsewhere).
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return same_cells(screen, listing); }))
        << s.last().dump();
    EXPECT_FALSE(s.exited());
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(KeysEndToEnd, EscEndsWithExitCodeZeroAndTheTerminalAsItWas) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const Screen listing = s.capture();
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    // The listing stays on the screen, its last row blank.
    const Screen after = s.capture();
    for (int row = 0; row <= 23; ++row)
        EXPECT_EQ(after.row_text(row), listing.row_text(row)) << row;
    EXPECT_EQ(after.row_cp437(24), std::string(80, ' '));
}

// v runs a program called oclo found on PATH with the file's host path, l falls back to
// the PAGER when no list is on PATH; afterwards the screen is drawn again and the highlight
// has moved on to the next entry.
TEST_F(KeysEndToEnd, VAndLRunTheViewersAndTheHighlightMovesOn) {
    const fs::path bin = dir / "sub" / "bin";
    fs::create_directory(bin);
    const fs::path seen = dir / "sub" / "seen";
    write(bin / "oclo", "#!/bin/sh\necho \"oclo $1\" >> '" + seen.string() + "'");
    write(bin / "pager", "#!/bin/sh\necho \"pager $*\" >> '" + seen.string() + "'");
    fs::permissions(bin / "oclo", fs::perms::owner_all);
    fs::permissions(bin / "pager", fs::perms::owner_all);
    TmuxSession::Options o = velk();
    o.env = {{"PATH", bin.string() + ":/usr/bin:/bin"},
             {"PAGER", (bin / "pager").string() + " -x"}};
    TmuxSession s(o);
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const int a = highlight(s, entry("A", "TXT"));
    s.press("v");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return attr_at(screen, a + 1) == "70"; }))
        << s.last().dump();
    s.press("l");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) { return attr_at(screen, a + 2) == "70"; }))
        << s.last().dump();
    EXPECT_EQ(attr_at(s.last(), a + 1), "0E");  // a new file, in its own colour again
    EXPECT_TRUE(s.last().contains("VELK 9.1 C:\\"));
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
    std::ifstream in(seen);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "oclo " + (fs::canonical(dir) / "a.txt").string());
    EXPECT_EQ(second, "pager -x " + (fs::canonical(dir) / "b.txt").string());
}

// Paging over 60 more files: PgDn, PgUp, End, Home, Down and Up as the list shows them.
TEST_F(KeysEndToEnd, PagingKeysMoveTheList) {
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%02d.dat", i);
        write(dir / name, "x");
    }
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    // By name: "..", SUB, A to D.TXT, N00 to N59.DAT, VELK9CFG.SAV: 67 entries, N00 at 6.
    const auto head_is = [](const std::string& shown) {
        return [shown](const Screen& screen) {
            return screen.row_cp437(2).compare(0, shown.size(), shown) == 0;
        };
    };
    struct Step {
        const char* key;
        std::string head;  // the entry at the head of the left column
    };
    const Step steps[] = {
        {"PageDown", entry("N32", "DAT")}, {"PageUp", entry("..", "")},
        {"End", entry("N23", "DAT")},      {"Home", entry("..", "")},
        {"Down", entry("SUB", "")},        {"Down", entry("A", "TXT")},
        {"Up", entry("SUB", "")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        s.press(step.key);
        ASSERT_TRUE(s.wait_until(head_is(step.head))) << s.last().dump();
    }
    // The keypad's 2 and 8 (application keypad mode) scroll as Down and Up do.
    s.send_bytes("\x1bOr");
    ASSERT_TRUE(s.wait_until(head_is(entry("A", "TXT")))) << s.last().dump();
    s.send_bytes("\x1bOx");
    ASSERT_TRUE(s.wait_until(head_is(entry("SUB", "")))) << s.last().dump();
    // Entries 1 to 38: the foot of each column as a full page would show it.
    EXPECT_EQ(s.last().row_cp437(20).substr(0, 12), entry("N13", "DAT"));
    EXPECT_EQ(s.last().row_cp437(20).substr(41, 12), entry("N32", "DAT"));
    EXPECT_EQ(s.last().row_cp437(3).substr(41, 12), entry("N15", "DAT"));
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace velk::test
