// The shutdown that Esc runs, over a started program: the question only while files are
// marked, the listed drive back at the first listed directory after a change of directory
// (with the command line the interpreter logs), the cursor shape restored, the last row
// blanked, the starting drive and directory current again, and exit code 0.
#include "control/shutdown.h"

#include <memory>

#include "tests/control/control_fixture.h"

namespace velk {
namespace {

// Started in C:\WORK, which holds SUB (with S.TXT) and the files ONE.TXT, TWO.TXT, THREE.TXT.
struct ShutdownTest : ControlFixture {
    static constexpr uint8_t start_attr = 0x1E;

    ShutdownTest() {
        dos.add_dir("C:\\WORK");
        dos.add_dir("C:\\WORK\\SUB");
        dos.add_file("C:\\WORK\\SUB\\S.TXT", 5);
        for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"})
            dos.add_file(std::string("C:\\WORK\\") + name, 100);
        dos.add_file("C:\\ROOT.TXT", 7);
        dos.set_current("C:\\WORK");
        // What stands under the cursor at start: the last row is blanked in it at the end.
        video.store(0, ' ', start_attr);
        video.cursor_shape = 0x0B0C;
    }

    std::string current_dir(int drive = 0) {
        char dir[path_max];
        dos.current_directory(drive, dir, sizeof dir);
        return dir;
    }

    void enter(const std::string& name) {
        highlight_named(name);
        handle_key(p, k_enter);
    }

    // The screen and state after the end that every case shares.
    void expect_ended() {
        EXPECT_EQ(video.cursor_shape, 0x0B0C);
        EXPECT_EQ(video.row_text(24), std::string(80, ' '));
        EXPECT_EQ(video.row_attrs(24), attrs(80, "1E"));
        EXPECT_EQ(video.cursor_row, 23);
        EXPECT_EQ(video.cursor_col, 0);
        EXPECT_EQ(dos.current_drive(), 3);
        EXPECT_EQ(current_dir(), "C:\\WORK");
    }
};

TEST_F(ShutdownTest, EscWithoutMarksOrAChangeRunsNoCommand) {
    ASSERT_EQ(start(), -1);
    const std::string title = video.row_text(0);
    const std::string first_row = video.row_text(2);
    dos.set_current("C:\\DOS");  // somewhere else: the exit goes back to C:\WORK
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_EQ(video.questions, 0);
    EXPECT_TRUE(dos.commands.empty());
    EXPECT_TRUE(dos.deleted.empty());
    expect_ended();
    // The listing stays on the screen.
    EXPECT_EQ(video.row_text(0), title);
    EXPECT_EQ(video.row_text(2), first_row);
}

TEST_F(ShutdownTest, AfterAChangeTheFirstListedDirectoryIsCurrentAgain) {
    ASSERT_EQ(start(), -1);
    enter("SUB");
    ASSERT_EQ(current_dir(), "C:\\WORK\\SUB");
    dos.commands.clear();
    const std::string bottom_line = video.row_text(21);
    // Whatever the command writes on the bottom lines is drawn over again.
    video.store(21 * 80 + 5, '#', 0x4F);
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_EQ(dos.commands, std::vector<std::string>{"cd C:\\WORK"});
    EXPECT_EQ(video.row_text(21), bottom_line);
    expect_ended();
}

// Listed D:\DATA from C:\WORK, then D:\DATA\SUB: the exit leaves D: at D:\DATA, and C: with
// C:\WORK current again.
TEST_F(ShutdownTest, AnotherDriveIsLeftAtItsFirstListedDirectory) {
    dos.add_drive('D', 4096, 1'000'000);
    dos.add_dir("D:\\DATA");
    dos.add_dir("D:\\DATA\\SUB");
    dos.add_file("D:\\DATA\\D.TXT", 1);
    dos.add_file("D:\\DATA\\SUB\\E.TXT", 1);
    ASSERT_EQ(start({"D:\\DATA\\"}), -1);
    enter("SUB");
    EXPECT_EQ(current_dir(4), "D:\\DATA\\SUB");
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_EQ(dos.commands, (std::vector<std::string>{"cd D:\\DATA\\SUB", "cd D:\\DATA"}));
    EXPECT_EQ(current_dir(4), "D:\\DATA");
    expect_ended();
}

// A first listing of a root: the command names the root (cd C:\), so the root becomes the
// drive's current directory again, rather than the interpreter showing where it is.
TEST_F(ShutdownTest, AFirstListingOfARootReturnsToTheRoot) {
    dos.set_current("C:\\");
    ASSERT_EQ(start(), -1);
    enter("WORK");
    ASSERT_EQ(current_dir(), "C:\\WORK");
    const std::size_t console_before = video.memory_console.output.size();
    p.control.start_dir[0] = '\0';  // as when the starting directory did not fit
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_EQ(dos.commands, (std::vector<std::string>{"cd C:\\WORK", "cd C:\\"}));
    EXPECT_EQ(current_dir(), "C:\\");
    EXPECT_EQ(video.memory_console.output.size(), console_before);  // the interpreter wrote nothing
}

// A starting directory that did not fit was left empty: the exit does not change directory.
TEST_F(ShutdownTest, AnEmptyStartingDirectoryIsNotReturnedTo) {
    ASSERT_EQ(start(), -1);
    p.control.start_dir[0] = '\0';
    dos.set_current("C:\\DOS");
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_EQ(current_dir(), "C:\\DOS");
    EXPECT_EQ(dos.current_drive(), 3);
}

struct AnswerCase {
    int answer;
    bool deleted;
};

// A fresh started program for each case of a table.
struct ShutdownRig : ShutdownTest {
    void TestBody() override {}
};

// Marks left at the exit: the question (typed-ahead keys dropped first), the files deleted on
// Y only, the divider and the page drawn again over the box, still showing the files.
TEST_F(ShutdownTest, MarksLeftAreAskedAboutAndDeletedOnYOnly) {
    const AnswerCase cases[] = {{k_y, true}, {k_n, false}, {k_esc, false}, {k_enter, false}};
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.answer);
        auto rig = std::make_unique<ShutdownRig>();
        ShutdownRig& t = *rig;
        ASSERT_EQ(t.start(), -1);
        t.highlight_named("ONE.TXT");
        handle_key(t.p, k_del);
        t.highlight_named("THREE.TXT");
        handle_key(t.p, k_del);
        const std::string page_row = t.video.row_text(2);
        t.video.keys = {k_y};
        t.video.after_question = {c.answer};
        EXPECT_EQ(t.press_to_end(k_esc), 0);
        EXPECT_EQ(t.video.questions, 1);
        EXPECT_EQ(t.video.discarded, 1u);
        EXPECT_EQ(t.video.question_row.substr(15, 51),
                  "\xB3    Remove file(s) marked for deletion? y/n      \xB3");
        if (c.deleted)
            EXPECT_EQ(t.dos.deleted,
                      (std::vector<std::string>{"C:\\WORK\\ONE.TXT", "C:\\WORK\\THREE.TXT"}));
        else
            EXPECT_TRUE(t.dos.deleted.empty());
        EXPECT_EQ(t.dos.exists("C:\\WORK\\ONE.TXT"), !c.deleted);
        EXPECT_TRUE(t.dos.exists("C:\\WORK\\TWO.TXT"));
        for (int row = 2; row <= 20; ++row) EXPECT_EQ(t.video.cell(row, 39).ch, 0xB3) << row;
        EXPECT_EQ(t.video.row_text(13).find("Remove"), std::string::npos);
        EXPECT_EQ(t.video.row_text(2), page_row);
        EXPECT_GE(t.index_of("ONE.TXT"), 0);
        t.expect_ended();
    }
}

}  // namespace
}  // namespace velk
