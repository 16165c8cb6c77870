// Failures told and the I key end to end: p to a name that cannot be written shows its box
// and writes nothing, and I shows the real name of an entry (a UTF-8 name, a name with an
// escape byte, a symbolic link) in a box of the terminal's own characters; after the key that
// closes a box, which does nothing else, the screen is as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

constexpr char utf8_name[] = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt";
constexpr char escape_name[] = "esc\x1B[31mred";

// A fresh directory (an 8.3 name of its own) with a UTF-8 name, a name holding ESC, a link
// to /usr/share, a read-only RO.LST and a settings file that sorts by name.
struct ToldEndToEnd : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = make_fixture_directory("vf");
        write(dir / utf8_name, "x");
        write(dir / escape_name, "y");
        fs::create_symlink("/usr/share", dir / "link");
        write(dir / "ro.lst", "old listing");
        fs::permissions(dir / "ro.lst", fs::perms::owner_read | fs::perms::group_read);
        write(dir / "velk9cfg.sav", "7\r\n14\r\n15\r\n3\r\n1\r\n1\r\n1\r\n112\r\n");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TmuxSession::Options velk() const {
        TmuxSession::Options o;
        o.program = built_program("velk");
        o.directory = dir.string();
        return o;
    }
    // The left column's row that shows `shown` (the list's text), or -1.
    static int row_of(const Screen& screen, const std::string& shown) {
        for (int row = 2; row <= 20; ++row)
            if (screen.row_cp437(row).compare(0, shown.size(), shown) == 0) return row;
        return -1;
    }
    // Moves the highlight onto the entry shown as `shown` (in the left column).
    void highlight(TmuxSession& s, const std::string& shown) {
        const int row = row_of(s.capture(), shown);
        ASSERT_GE(row, 2) << shown << "\n" << s.last().dump();
        for (int i = 2; i <= row; ++i) s.press("Right");
        ASSERT_TRUE(s.wait_until([&](const Screen& screen) {
            return screen.row_attrs(row).substr(0, 2) == "70";
        })) << s.last().dump();
    }  // Closes a box with a key that would otherwise end the program, and waits until the
    // screen is `before` again.
    static void close_box(TmuxSession& s, const Screen& before) {
        s.press("Escape");
        ASSERT_TRUE(s.wait_until([&](const Screen& now) { return same_cells(now, before); }))
            << s.last().dump() << "\nbefore:\n"
            << before.dump();
        EXPECT_FALSE(s.exited());
    }
    static void quit(TmuxSession& s) {
        s.press("Escape");
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << s.last().dump();
        EXPECT_EQ(status->code, 0);
    }
};

TEST_F(ToldEndToEnd, PToANameThatCannotBeWrittenShowsTheBoxAndWritesNothing) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const Screen before = s.last();
    s.press("p");
    ASSERT_TRUE(s.wait_for_text("File to print? (prn for printer)")) << s.last().dump();
    s.type("ro.lst");
    s.press("Enter");
    ASSERT_TRUE(s.wait_for_text("The listing could not be written to:")) << s.last().dump();
    const Screen box = s.last();
    EXPECT_EQ(box.row_cp437(12).substr(5, 71), "\xB3 ro.lst" + std::string(62, ' ') + "\xB3");
    EXPECT_NE(box.row_cp437(13).substr(7, 60).find_first_not_of(' '), std::string::npos)
        << box.dump();  // a reason
    EXPECT_EQ(box.row_cp437(14).substr(5, 30), "\xB3 Press any key to continue.  ");
    EXPECT_EQ(read(dir / "ro.lst"), "old listing");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().rfind(".velk-", 0), 0u) << entry.path();
    close_box(s, before);
    quit(s);
    EXPECT_EQ(read(dir / "ro.lst"), "old listing");
}

TEST_F(ToldEndToEnd, TheIKeyShowsRealNamesEscapedAndALinksTarget) {
    TmuxSession s(velk());
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    struct Case {
        std::string shown;  // as the list shows it
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CAF___~1 TXT",
         {"Name         caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt",
          "Path         " + (dir / utf8_name).string(), "Type         file", "Size         1 byte",
          "Permissions  -rw-r--r--"}},
        {"ESC__3~1",
         {"Name         esc\\033[31mred", "Path         " + dir.string() + "/esc\\033[31mred"}},
        {"LINK", {"Type         symbolic link", "Link target  /usr/share"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        highlight(s, c.shown);
        const Screen before = s.capture();
        s.press("i");
        ASSERT_TRUE(s.wait_for_text("Press any key to continue")) << s.last().dump();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(s.last().contains(line)) << line << "\n" << s.last().dump();
        // No byte of the name acted on the terminal: no cell is drawn in red.
        for (int row = 3; row <= 20; ++row) {
            const std::string attrs = s.last().row_attrs(row);
            for (std::size_t at = 0; at + 1 < attrs.size(); at += 2)
                EXPECT_TRUE(attrs[at] != '4' && attrs[at + 1] != '4') << row << ": " << attrs;
        }
        close_box(s, before);
        s.press("Space");  // the next case starts the highlight afresh
        ASSERT_TRUE(s.wait_until([&](const Screen& now) {
            return now.row_attrs(row_of(now, c.shown)).substr(0, 2) != "70";
        })) << s.last().dump();
    }
    quit(s);
}

}  // namespace
}  // namespace velk::test
