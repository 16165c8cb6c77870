// The terminal screen and keyboard end to end: velk_keytest runs in a private tmux server;
// keys go in as a terminal sends them and the screen, its colours and the terminal's modes
// come back.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::test {
namespace {

TmuxSession::Options keytest(std::vector<std::string> args = {}) {
    TmuxSession::Options o;
    o.program = built_program("velk_keytest");
    o.args = std::move(args);
    return o;
}

std::string repeat(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The box line that shows the last key: its code and its number.
std::string last_key(int scan, int count) {
    char text[40];
    std::snprintf(text, sizeof text, "%3d (key %d)", scan, count);
    return text;
}

TEST(TerminalEndToEnd, KeysArriveAsTheirScanCodes) {
    const struct {
        const char* key;
        int scan;
    } keys[] = {
        {"F1", 59},     {"Home", 71},  {"End", 79},   {"PageUp", 73}, {"PageDown", 81},
        {"DC", 83},     {"IC", 82},    {"Left", 75},  {"Right", 77},  {"Up", 72},
        {"Down", 80},   {"Enter", 28}, {"Escape", 1}, {"Tab", 15},    {"Space", 57},
        {"BSpace", 14}, {"a", 30},     {"A", 30},     {"C-c", 46},    {"C-z", 44},
        {"M-x", 45},    {"1", 2},      {";", 39},     {"=", 13},      {"+", 13},
        {"F10", 68},    {"KP+", 78},   {"KP-", 74},   {"C-Up", 141},  {"M-Down", 160},
    };
    const int count = static_cast<int>(sizeof keys / sizeof keys[0]);
    TmuxSession s(keytest({"--keys", std::to_string(count + 3)}));
    ASSERT_TRUE(s.wait_for_text("last key:")) << s.last().dump();
    int n = 0;
    for (const auto& k : keys) {
        s.press(k.key);
        ASSERT_TRUE(s.wait_for_text(last_key(k.scan, ++n))) << k.key << "\n" << s.last().dump();
    }
    // Other terminals' forms, as raw bytes: the Linux console's F1, rxvt's Home, Ctrl-Up.
    const struct {
        const char* bytes;
        int scan;
    } sequences[] = {{"\x1b[[A", 59}, {"\x1b[7~", 71}, {"\x1b[1;5A", 141}};
    for (const auto& q : sequences) {
        s.send_bytes(q.bytes);
        ASSERT_TRUE(s.wait_for_text(last_key(q.scan, ++n))) << s.last().dump();
    }
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, UnknownSequencesGiveNoKey) {
    TmuxSession s(keytest({"--keys", "3"}));
    ASSERT_TRUE(s.wait_for_text("last key:")) << s.last().dump();
    s.send_bytes("\x1b[99~\x1b[?1;2c\x1b\xc3\xa9");
    s.press("b");  // the first key that shows must be this one
    ASSERT_TRUE(s.wait_for_text(last_key(48, 1))) << s.last().dump();
    // A letter outside ASCII is one key of scan code 0, as typed on the PC's keypad with Alt.
    s.send_bytes("\xc3\xa9");
    ASSERT_TRUE(s.wait_for_text(last_key(0, 2))) << s.last().dump();
    s.press("q");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_TRUE(s.capture().contains(last_key(16, 3)));
}

// What velk_keytest draws, row by row, in its colours; `up` rows scrolled off the top.
void expect_drawn_screen(const Screen& screen, int up = 0) {
    ASSERT_EQ(screen.rows(), 25) << screen.dump();
    const auto row = [&](int r) { return r - up; };
    if (up == 0) {
        EXPECT_EQ(screen.row_text(0), blanks(28) + "velk_keytest: scan codes" + blanks(28));
        EXPECT_EQ(screen.row_attrs(0), repeat("1F", 80));
    }
    EXPECT_EQ(screen.row_text(row(1)).substr(0, 45),
              "rows 25   ABCDEFGHIJKLMNOP    01234567  blink");
    EXPECT_EQ(screen.row_attrs(row(1)).substr(20, 32), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(screen.row_attrs(row(1)).substr(60, 16), "0F1F2F3F4F5F6F7F");
    EXPECT_EQ(screen.row_attrs(row(1)).substr(80, 10), repeat("8E", 5));
    EXPECT_EQ(screen.row_text(row(2)), "☺☻♥☼►▼⌂│─═╤┌┐└┘█░" + blanks(63));
    EXPECT_EQ(screen.row_attrs(row(2)).substr(0, 34), repeat("0E", 17));
    EXPECT_EQ(screen.row_text(row(3)), "┌" + repeat("─", 38) + "┐" + blanks(40));
    EXPECT_EQ(screen.row_attrs(row(3)).substr(0, 80), repeat("1F", 40));
    EXPECT_EQ(screen.row_text(row(5)), "│" + blanks(38) + "│" + blanks(40));
    EXPECT_EQ(screen.row_attrs(row(5)).substr(0, 2), "1F");
    EXPECT_EQ(screen.row_attrs(row(5)).substr(78, 2), "1F");
    // Blank cells show only their background (tmux does not report cells cleared in black
    // but never written, so the right half is not looked at).
    EXPECT_EQ(screen.row_backgrounds(row(5)).substr(0, 40), std::string(40, '1'));
    EXPECT_EQ(screen.row_text(row(8)), "└" + repeat("─", 38) + "┘" + blanks(40));
    EXPECT_EQ(screen.row_text(row(24)), "the bottom row" + blanks(66));
    EXPECT_EQ(screen.row_attrs(row(24)).substr(0, 28), repeat("70", 14));
}

TEST(TerminalEndToEnd, ScreenAndColoursComeBackAsDrawn) {
    for (const char* colorterm : {"", "truecolor"}) {
        auto options = keytest({"--keys", "1"});
        options.colorterm = colorterm;
        TmuxSession s(options);
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
        s.press("x");  // drawn once more after the key, then presented at the next wait
        ASSERT_TRUE(s.wait_for_exit().has_value());
        SCOPED_TRACE(colorterm);
        expect_drawn_screen(s.capture());
    }
}

TEST(TerminalEndToEnd, ScreenStaysAndModesComeBackAfterANormalEnd) {
    auto options = keytest({"--keys", "1"});
    options.after_exit = "$ ";
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.press("Down");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    ASSERT_TRUE(s.wait_for_text("$ "));
    const Screen screen = s.capture();
    expect_drawn_screen(screen);
    EXPECT_EQ(screen.row_text(20).substr(0, 8), "scan 80 ");
    // The cursor stood at row 21, column 0; a line end followed, and the shell's text comes
    // in the terminal's own colours.
    EXPECT_EQ(screen.row_text(22).substr(0, 3), "$  ");
    EXPECT_EQ(screen.row_attrs(22).substr(0, 4), "----");
}

TEST(TerminalEndToEnd, ModesComeBackAfterSigtermAndTheOtherEndingSignals) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        TmuxSession s(keytest());
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
        s.signal(sig);
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->code, 128 + sig);
        EXPECT_EQ(s.modes_after(), s.modes_before()) << sig;
        // The cursor stood after "the bottom row": the line end scrolled the screen by one.
        expect_drawn_screen(s.capture(), 1);
    }
}

TEST(TerminalEndToEnd, RowsOfTheEmulatedModeFollowTheTerminal) {
    const struct {
        int rows;
        const char* shown;
    } cases[] = {{25, "rows 25"}, {28, "rows 28"}, {43, "rows 43"},
                 {50, "rows 50"}, {30, "rows 28"}, {49, "rows 43"}};
    for (const auto& c : cases) {
        auto options = keytest({"--keys", "1"});
        options.rows = c.rows;
        TmuxSession s(options);
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << c.rows << "\n" << s.last().dump();
        const Screen screen = s.capture();
        EXPECT_EQ(screen.row_text(1).substr(0, 7), c.shown) << c.rows;
        const int last = std::atoi(c.shown + 5) - 1;
        EXPECT_EQ(screen.row_text(last).substr(0, 14), "the bottom row") << c.rows;
        for (int row = last + 1; row < screen.rows(); ++row)
            EXPECT_EQ(screen.row_text(row), blanks(80)) << c.rows << " row " << row;
        s.press("Enter");
        ASSERT_EQ(s.wait_for_exit(), 0);
    }
}

TEST(TerminalEndToEnd, PlainStartUpKeeps25Rows) {
    auto options = keytest({"--plain", "--keys", "1"});
    options.rows = 50;
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    EXPECT_EQ(s.last().row_text(24).substr(0, 14), "the bottom row");
    s.press("Enter");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, SmallerTerminalsAreRefused) {
    for (auto [cols, rows] : {std::pair{80, 24}, std::pair{79, 25}}) {
        auto options = keytest();
        options.cols = cols;
        options.rows = rows;
        TmuxSession s(options);
        ASSERT_EQ(s.wait_for_exit(), 1);
        EXPECT_EQ(s.modes_after(), s.modes_before());
        const Screen screen = s.capture();
        const std::string reason = "velk: the terminal has " + std::to_string(cols) + " x " +
                                   std::to_string(rows) + " cells; it needs at least 80 x 25";
        EXPECT_EQ(screen.row_text(0).substr(0, reason.size()), reason) << screen.dump();
        for (int row = 1; row < screen.rows(); ++row)
            EXPECT_EQ(screen.row_text(row), blanks(cols)) << row;
        EXPECT_EQ(screen.row_attrs(0), repeat("--", cols));
    }
}

TEST(TerminalEndToEnd, NoTerminalIsRefused) {
    const PlainRun run = run_without_terminal(built_program("velk_keytest"), {});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velk: there is no terminal to show the screen on\n");
}

TEST(TerminalEndToEnd, ConsoleOutputBeforeDrawingGoesToTheTerminalAsItIs) {
    TmuxSession s(keytest({"--message", "hello there", "--before", "1", "--keys", "1"}));
    ASSERT_TRUE(s.wait_for_text("hello there")) << s.last().dump();
    EXPECT_EQ(s.last().row_attrs(0).substr(0, 4), "----");  // nothing drawn yet
    s.press("z");  // read in raw mode, not echoed; then the screen is drawn
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    EXPECT_FALSE(s.last().contains("hello there"));
    s.press("Enter");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, ConsoleOutputAfterDrawingScrollsTheScreen) {
    TmuxSession s(keytest({"--after-draw", "one\ntwo", "--keys", "1"}));
    ASSERT_TRUE(s.wait_for_text("two")) << s.last().dump();
    const Screen screen = s.last();
    EXPECT_EQ(screen.row_text(0).substr(0, 7), "rows 25");
    EXPECT_EQ(screen.row_text(23), "the bottom rowone" + blanks(63));
    EXPECT_EQ(screen.row_attrs(23).substr(0, 34), repeat("70", 14) + "070707");
    EXPECT_EQ(screen.row_text(24), "two" + blanks(77));
    // The freed row took the attribute under the cursor, that of "the bottom row".
    EXPECT_EQ(screen.row_attrs(24).substr(0, 6), "707070");
    EXPECT_EQ(screen.row_backgrounds(24).substr(0, 3), "777");
    s.press("Enter");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, LineInputEchoesAndEdits) {
    TmuxSession s(keytest({"--keys", "0", "--line"}));
    ASSERT_TRUE(s.wait_for_text("line: ")) << s.last().dump();
    s.type("abc");
    ASSERT_TRUE(s.wait_for_text("line: abc")) << s.last().dump();
    s.press("Escape");
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.row_text(22).substr(0, 10) == "line:     ";
    })) << s.last().dump();
    s.type("hellx");
    s.press("BSpace");
    s.type("o there, a long line");
    s.press("F1");  // ignored
    s.press("Enter");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.capture().row_text(23).substr(0, 29), "typed [hello there, a long ] ");
}

// A letter outside ASCII is echoed in its code page 437 glyph, but a line that holds one at
// Enter is refused whole, never taken with the letter left out; erased, it is no obstacle.
TEST(TerminalEndToEnd, LineInputRefusesALineWithALetterOutsideAscii) {
    for (const bool erase_it : {false, true}) {
        TmuxSession s(keytest({"--keys", "0", "--line"}));
        ASSERT_TRUE(s.wait_for_text("line: ")) << s.last().dump();
        s.type("caf");
        s.send_bytes("\xc3\xa9");
        ASSERT_TRUE(s.wait_for_text("line: café")) << s.last().dump();
        if (erase_it) s.press("BSpace");
        s.type(".txt");
        ASSERT_TRUE(s.wait_for_text(erase_it ? "line: caf.txt" : "line: café.txt"))
            << s.last().dump();
        s.press("Enter");
        ASSERT_EQ(s.wait_for_exit(), 0);
        EXPECT_EQ(s.capture().row_text(23).substr(0, 15),
                  erase_it ? "typed [caf.txt]" : "refused        ");
    }
}

TEST(TerminalEndToEnd, ShrinkingBelowTheLayoutAndBackRepaintsEveryCell) {
    TmuxSession s(keytest({"--keys", "2"}));
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.resize(60, 20);
    s.press("a");  // drawn while too small: nothing reaches the terminal
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return sc.rows() == 20; }));
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.rows() == 25 && sc.contains(last_key(30, 1)) && sc.contains("the bottom row") &&
               sc.row_text(3).substr(0, 6) == "┌─";
    })) << s.last().dump();
    s.press("b");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, AnotherProgramGetsTheTerminalInItsNormalModes) {
    // The batch file stands in the working directory before the program starts.
    const FixtureDirectory dir;
    {
        std::ofstream bat(dir.path / "probe.bat");
        bat << "stty -g > during.txt\necho child output\nread answer\necho \"$answer\" > "
               "answer.txt\n";
    }
    TmuxSession::Options options = keytest({"--run", "probe.bat", "--keys", "1"});
    options.directory = dir.path.string();
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("child output")) << s.last().dump();
    EXPECT_EQ(s.modes_now(), s.modes_before());
    std::ifstream during(s.directory() + "/during.txt");
    std::stringstream stty;
    stty << during.rdbuf();
    EXPECT_EQ(stty.str(), s.modes_before().stty + "\n");
    s.type("yes");
    s.press("Enter");
    // Taken back: full-screen mode again, and every cell painted over the child's output.
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return !sc.contains("child output") && sc.contains("the bottom row");
    })) << s.last().dump();
    expect_drawn_screen(s.last());
    EXPECT_NE(s.modes_now().flags, s.modes_before().flags);
    s.press("x");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    std::ifstream answer(s.directory() + "/answer.txt");
    std::string word;
    answer >> word;
    EXPECT_EQ(word, "yes");
}

TEST(TerminalEndToEnd, ContinueAndWindowChangeRepaintEveryCell) {
    TmuxSession s(keytest({"--keys", "1"}));
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    const TerminalModes full_screen = s.modes_now();
    for (int sig : {SIGCONT, SIGWINCH}) {
        s.reset_terminal();  // blank screen, modes back to the terminal's defaults
        ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("bottom"); }));
        s.signal(sig);
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << sig << "\n" << s.last().dump();
        expect_drawn_screen(s.last());
    }
    // SIGCONT also set the modes again (the last reset came before SIGWINCH, which does not).
    s.reset_terminal();
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    EXPECT_EQ(s.modes_now(), full_screen);
    s.press("x");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, AStopTheSystemDiscardsLeavesFullScreenMode) {
    // The harness's program is in an orphaned process group, where SIGTSTP cannot stop it.
    TmuxSession s(keytest({"--keys", "2"}));
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    const TerminalModes full_screen = s.modes_now();
    s.signal(SIGTSTP);
    s.press("a");  // read at once as a key: raw input again
    ASSERT_TRUE(s.wait_for_text(last_key(30, 1))) << s.last().dump();
    EXPECT_EQ(s.modes_now(), full_screen);
    s.press("b");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.modes_after(), s.modes_before());
}

TEST(TerminalEndToEnd, ModesComeBackAfterACrash) {
    TmuxSession s(keytest({"--abort"}));
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 128 + SIGABRT);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    EXPECT_TRUE(s.capture().contains("the bottom row"));
}

TEST(TerminalEndToEnd, LongWorkShowsTheScreenAsItStands) {
    TmuxSession s(keytest({"--busy", "4000", "--keys", "1"}));
    // Shown while the program works, without waiting for a key.
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.contains("busy") && !sc.contains("done");
    })) << s.last().dump();
    EXPECT_TRUE(s.last().contains("the bottom row"));
    ASSERT_TRUE(s.wait_for_text("done", std::chrono::seconds(20))) << s.last().dump();
    s.press("x");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

TEST(TerminalEndToEnd, ConsoleOutputGoesToARedirectedStandardOutput) {
    TmuxSession::Options options;
    options.program = "/bin/sh";
    options.args = {"-c", "exec \"$0\" --after-draw 'to the file\n' --keys 1 > out.txt",
                    built_program("velk_keytest")};
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.press("x");
    ASSERT_EQ(s.wait_for_exit(), 0);
    EXPECT_FALSE(s.capture().contains("to the file"));
    std::ifstream file(s.directory() + "/out.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "to the file\r\n");
}

}  // namespace
}  // namespace velk::test
