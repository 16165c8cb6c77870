// Every action goes where the user looked, end to end in tmux on the real disk: a sibling
// made behind the program's back does not move the listing that Enter leads to, and another
// user's names and links made while the listing waits reach nothing outside the directory
// shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

struct SafetyEndToEnd : ::testing::Test {
    fs::path dir;  // an 8.3 name

    void SetUp() override {
        dir = make_fixture_directory("vs");
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path) << text << "\n";
    }

    // Where the list shows `text` at the start of an entry: its page index, or -1.
    static int index_shown(const Screen& screen, const std::string& text) {
        for (int col : {0, 41})
            for (int row = 2; row <= 20; ++row)
                if (screen.row_cp437(row).compare(col, text.size(), text) == 0)
                    return (col == 0 ? 0 : 19) + row - 2;
        return -1;
    }
    static std::string attr_at(const Screen& screen, int index) {
        const int row = index < 19 ? 2 + index : 2 + index - 19;
        const int col = index < 19 ? 0 : 41;
        return screen.row_attrs(row).substr(static_cast<std::size_t>(col) * 2, 2);
    }
    // Starts the highlight and moves it onto the page index `index`.
    static void highlight(TmuxSession& s, int index) {
        for (int i = 0; i <= index; ++i) s.press("Right");
        ASSERT_TRUE(s.wait_until([&](const Screen& screen) {
            return attr_at(screen, index) == "70";
        })) << s.last().dump();
    }
};

TEST_F(SafetyEndToEnd, EnterListsTheSubdirectoryShownAfterAnAliasShift) {
    fs::create_directories(dir / "longnameB" / "SUB");
    write(dir / "longnameB" / "SUB" / "bonly.txt", "b");
    write(dir / "longnameB" / "x.txt", "x");
    TmuxSession::Options o;
    o.program = built_program("velk");
    o.args = {"longnameB"};
    o.directory = dir.string();
    TmuxSession s(o);
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const std::string title = s.capture().row_cp437(0);
    ASSERT_NE(title.find("\\LONGNA~1\\*.* F1: help"), std::string::npos) << title;

    // A sibling that sorts first, with a SUB of its own, arrives behind the program's back.
    fs::create_directories(dir / "longnameA" / "SUB");
    write(dir / "longnameA" / "SUB" / "aonly.txt", "a");
    const int sub = index_shown(s.capture(), "SUB ");
    ASSERT_GE(sub, 0) << s.last().dump();
    highlight(s, sub);
    s.press("Enter");
    ASSERT_TRUE(s.wait_until([&](const Screen& screen) {
        return screen.row_cp437(0).find("\\LONGNA~1\\SUB\\*.* F1: help") != std::string::npos &&
               index_shown(screen, "BONLY    TXT") >= 0;
    })) << s.last().dump();
    EXPECT_EQ(index_shown(s.last(), "AONLY    TXT"), -1) << s.last().dump();
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(SafetyEndToEnd, AnotherUsersNamesAndLinkReachNothingOutsideTheDirectoryShown) {
    // A directory that everyone may write, holding the user's "My Files" with more entries
    // than the table holds (so the warning waits for a key), and the user's private
    // directory elsewhere.
    const fs::path shared = dir / "shared";
    const fs::path mine = shared / "My Files";
    const fs::path secret = dir / "private";
    fs::create_directories(mine);
    fs::create_directories(secret);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    for (int i = 0; i < 700; ++i) write(mine / ("f" + std::to_string(1000 + i) + ".txt"), "m");
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) write(secret / name, name);
    ASSERT_EQ(chmod((secret / "one.txt").c_str(), 0444), 0);
    for (const fs::path& p : {mine, secret}) {
        ASSERT_EQ(chown(p.c_str(), nobody, nobody), 0);
        for (const auto& e : fs::directory_iterator(p))
            ASSERT_EQ(lchown(e.path().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    const auto secret_state = [&] {
        std::string state;
        for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
            struct stat st {};
            state += name;
            state += lstat((secret / name).c_str(), &st) == 0
                         ? ":" + std::to_string(st.st_mode & 07777) + " "
                         : ":gone ";
        }
        return state;
    };
    const std::string before = secret_state();

    TmuxSession::Options o;
    o.program = "/usr/bin/setpriv";
    o.args = {"--reuid=65534", "--regid=65534", "--clear-groups", built_program("velk"),
              "MYFILE~1"};
    o.directory = shared.string();
    o.env = {{"HOME", secret.string()}};
    TmuxSession s(o);
    ASSERT_TRUE(s.wait_for_text("Please press a key")) << s.last().dump();

    // The other user: a case twin of the alias, and the alias itself as a link to the
    // user's private directory.
    fs::create_directory(shared / "myfile~1");
    fs::create_directory_symlink(secret, shared / "MYFILE~1");
    s.press("Space");
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    EXPECT_NE(s.last().row_cp437(0).find("\\SHARED\\MYFILE~1\\*.* F1: help"), std::string::npos)
        << s.last().dump();
    // Mark the first three files shown, toggle the read-only flag of the next, and end with
    // the deletion.
    const int first = index_shown(s.last(), "F1");
    ASSERT_GE(first, 0) << s.last().dump();
    highlight(s, first);
    for (int i = 0; i < 3; ++i) s.press("DC");
    s.press("=");
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_text("marked for deletion? y/n")) << s.last().dump();
    s.press("y");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.last().dump();
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(secret_state(), before);
    // The files acted on were those shown.
    std::size_t left = 0;
    for (const auto& e : fs::directory_iterator(mine)) left += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, 697u);
}

}  // namespace
}  // namespace velk::test
