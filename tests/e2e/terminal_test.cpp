// The terminal screen and keyboard end to end: velk_keytest runs in a private tmux server;
// keys go in as a terminal sends them and the screen, its colours and the terminal's modes
// come back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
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

// A fresh directory with a valid 8.3 name, for fixtures that must stand before the program
// starts.
std::string make_directory() { return make_fixture_directory("vt").string(); }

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
        {"BSpace", 14}, {"a", 30},     {"A", 30},     {"C-a", 30},    {"C-y", 21},
        {"M-x", 45},    {"1", 2},      {";", 39},     {"=", 13},      {"+", 13},
        {"F10", 68},    {"KP+", 78},   {"KP-", 74},   {"C-Up", 141},  {"M-Down", 160},
        {"c", 46},      {"z", 44},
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
    // Ctrl-\ (1Ch) is no key, and does not quit either.
    s.send_bytes("\x1b[99~\x1b[?1;2c\x1b\xc3\xa9\x1c");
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

// Every signal whose default ends the process, the crash signals sent by kill among them:
// the terminal's modes come back exactly, and then the signal ends the program.
TEST(TerminalEndToEnd, ModesComeBackAfterEverySignalThatEndsTheProgram) {
    for (int sig :
         {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
          SIGPWR, SIGRTMIN + 3, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(strsignal(sig));
        auto options = keytest();
        // In the sanitizer build the sanitizer's handler would report the crash signals and
        // end with its own status; here the program's own path to the default is tried.
        options.env = {{"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0"}};
        TmuxSession s(options);
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
        s.signal(sig);
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->code, 128 + sig);
        EXPECT_EQ(s.modes_after(), s.modes_before()) << sig;
        // The screen stays as drawn, the cursor at the start of its last row for the shell.
        const Screen screen = s.capture();
        expect_drawn_screen(screen);
        EXPECT_EQ(screen.cursor_row, 24);
        EXPECT_EQ(screen.cursor_col, 0);
    }
}

TEST(TerminalEndToEnd, RowsOfTheEmulatedModeFollowTheTerminal) {
    const struct {
        int rows;
        const char* shown;
    } cases[] = {{24, "rows 24"}, {25, "rows 25"}, {28, "rows 28"}, {43, "rows 43"},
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

TEST(TerminalEndToEnd, PlainStartUpKeeps25RowsAnd24OnA24RowTerminal) {
    for (const int rows : {50, 24}) {
        auto options = keytest({"--plain", "--keys", "1"});
        options.rows = rows;
        TmuxSession s(options);
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
        const int last = rows == 24 ? 23 : 24;
        EXPECT_EQ(s.last().row_text(last).substr(0, 14), "the bottom row") << rows;
        s.press("Enter");
        ASSERT_EQ(s.wait_for_exit(), 0);
    }
}

TEST(TerminalEndToEnd, SmallerTerminalsAreRefused) {
    for (auto [cols, rows] : {std::pair{80, 23}, std::pair{79, 25}}) {
        auto options = keytest();
        options.cols = cols;
        options.rows = rows;
        TmuxSession s(options);
        ASSERT_EQ(s.wait_for_exit(), 1);
        EXPECT_EQ(s.modes_after(), s.modes_before());
        const Screen screen = s.capture();
        const std::string reason = "velk: the terminal has " + std::to_string(cols) + " x " +
                                   std::to_string(rows) + " cells; it needs at least 80 x 24";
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

// Smaller than the screen: a notice with the size needed, every key dropped; large enough
// again: every cell painted and the keys work.
TEST(TerminalEndToEnd, ATerminalSmallerThanTheScreenShowsANoticeAndDropsTheKeys) {
    TmuxSession s(keytest({"--keys", "2"}));
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.resize(60, 20);
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.rows() == 20 &&
               sc.row_text(0) == "VELK needs a terminal of at least 80 x 25" + blanks(60 - 41);
    })) << s.last().dump();
    for (int row = 1; row < 20; ++row) EXPECT_EQ(s.last().row_text(row), blanks(60)) << row;
    s.press("a");  // dropped
    s.resize(12, 5);
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.rows() == 5 && sc.row_text(0) == "80 x 25" + blanks(5);  // what fits
    })) << s.last().dump();
    s.press("b");  // dropped
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.rows() == 25 && sc.contains("the bottom row") &&
               sc.row_text(3).substr(0, 6) == "┌─";
    })) << s.last().dump();
    expect_drawn_screen(s.last());
    EXPECT_FALSE(s.last().contains("(key 1)"));
    s.press("d");
    ASSERT_TRUE(s.wait_for_text(last_key(32, 1))) << s.last().dump();
    s.press("e");
    ASSERT_EQ(s.wait_for_exit(), 0);
}

// Ctrl-C ends the program as SIGINT does; the terminal's modes come back.
TEST(TerminalEndToEnd, CtrlCEndsAsTheInterruptSignal) {
    TmuxSession s(keytest());
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.press("C-c");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.last().dump();
    EXPECT_EQ(status->code, 130);
    EXPECT_EQ(s.modes_after(), s.modes_before());
}

// Ctrl-Z under a shell with job control: stopped with the terminal in its normal modes, and
// after fg every cell painted again in full-screen mode.
TEST(TerminalEndToEnd, CtrlZStopsAndFgPaintsTheScreenAgain) {
    TmuxSession::Options options;
    options.program = "/bin/bash";
    options.args = {"--norc", "--noprofile", "-i"};
    options.env = {{"PS1", "$ "}};
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("$ ")) << s.last().dump();
    s.type(built_program("velk_keytest") + " --keys 1");
    s.press("Enter");
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    const TerminalModes full_screen = s.modes_now();
    s.press("C-z");
    ASSERT_TRUE(s.wait_for_text("Stopped")) << s.last().dump();
    EXPECT_EQ(s.modes_now().flags, s.modes_before().flags);
    s.type("fg");
    s.press("Enter");
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return !sc.contains("Stopped") && sc.contains("the bottom row");
    })) << s.last().dump();
    expect_drawn_screen(s.last());
    EXPECT_EQ(s.modes_now().flags, full_screen.flags);
    s.press("x");
    // The program ended where its cursor stood, row 21, and the shell's prompt follows.
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return sc.row_text(22).substr(0, 2) == "$ "; }))
        << s.last().dump();
    s.type("echo \"status $?\"");
    s.press("Enter");
    ASSERT_TRUE(s.wait_for_text("status 0")) << s.last().dump();
    s.type("exit");
    s.press("Enter");
    ASSERT_TRUE(s.wait_for_exit().has_value());
}

// The pane's terminal, for holding its output as a stalled connection would.
struct StoppedOutput {
    int fd = -1;
    explicit StoppedOutput(const std::string& tty) : fd(open(tty.c_str(), O_RDWR | O_NOCTTY)) {
        if (fd >= 0) tcflow(fd, TCOOFF);
    }
    ~StoppedOutput() { start(); }
    void start() {
        if (fd < 0) return;
        tcflow(fd, TCOON);
        close(fd);
        fd = -1;
    }
};

bool ended(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// SIGTERM and SIGHUP end the program while the terminal takes no output: the line discipline
// comes back and the program is gone, though its last bytes wait.
TEST(TerminalEndToEnd, TerminatingSignalsEndTheProgramWhileTheTerminalTakesNoOutput) {
    for (int sig : {SIGTERM, SIGHUP}) {
        TmuxSession s(keytest());
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
        const int pid = s.pid();
        StoppedOutput stopped(s.pane_tty());
        ASSERT_GE(stopped.fd, 0);
        s.press("a");  // drawn, but the terminal takes none of it: the program waits to write
        s.signal(sig);
        bool gone = false;
        for (int i = 0; i < 500 && !gone; ++i) {
            gone = ended(pid);
            if (!gone) usleep(10000);
        }
        EXPECT_TRUE(gone) << strsignal(sig);
        stopped.start();
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->code, 128 + sig);
        EXPECT_EQ(s.modes_after().stty, s.modes_before().stty);
    }
}

// SIGTERM and SIGHUP while another program runs: passed on to it; one that ends gets its
// chance, one that will not end is given up on after a while and the program ends anyway.
TEST(TerminalEndToEnd, TerminatingSignalsArePassedOnToARunningProgram) {
    for (const bool obliging : {true, false}) {
        const std::string dir = make_directory();
        {
            std::ofstream bat(dir + "/probe.bat");
            if (obliging)
                bat << "trap 'echo got > got.txt; exit 3' TERM HUP\n";
            else
                bat << "trap '' TERM HUP\n";
            bat << "echo $$ > child.pid\necho child running\n"
                   "i=0; while [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";
        }
        for (int sig : {SIGTERM, SIGHUP}) {
            std::filesystem::remove(dir + "/got.txt");
            auto options = keytest({"--run", "probe.bat", "--keys", "1"});
            options.directory = dir;
            TmuxSession s(options);
            ASSERT_TRUE(s.wait_for_text("child running")) << s.last().dump();
            s.signal(sig);
            const auto status = s.wait_for_exit(std::chrono::seconds(15));
            ASSERT_TRUE(status.has_value()) << s.last().dump();
            EXPECT_EQ(status->code, 128 + sig);
            EXPECT_EQ(s.modes_after(), s.modes_before());
            EXPECT_EQ(std::filesystem::exists(dir + "/got.txt"), obliging);
            std::ifstream child(dir + "/child.pid");
            int child_pid = 0;
            if (child >> child_pid && child_pid > 0) kill(child_pid, SIGKILL);
        }
        std::filesystem::remove_all(dir);
    }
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

// Output post-processing is off in full-screen mode: the renderer's line ends, and the one
// at the end, reach the terminal as written, CR LF, never CR CR LF.
TEST(TerminalEndToEnd, LineEndsReachTheTerminalAsWritten) {
    auto options = keytest({"--keys", "1"});
    options.record_output = true;
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.press("x");
    ASSERT_EQ(s.wait_for_exit(), 0);
    const std::string output = s.recorded_output();
    EXPECT_NE(output.find("\r\n"), std::string::npos);
    EXPECT_EQ(output.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
}

// Where the locale's character set is not UTF-8, no byte from 80h up goes out: the frame
// lines come from the line-drawing set (double lines as single), every other glyph as an
// ASCII look-alike.
TEST(TerminalEndToEnd, AnEightBitLocaleGetsLineDrawingAndAscii) {
    for (const char* lang : {"C", "POSIX"}) {
        auto options = keytest({"--keys", "1"});
        options.env = {{"LANG", lang}};
        options.record_output = true;
        TmuxSession s(options);
        ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
        s.press("x");
        ASSERT_EQ(s.wait_for_exit(), 0);
        SCOPED_TRACE(lang);
        const Screen screen = s.capture();
        // ☺☻♥☼►▼⌂ │─═╤┌┐└┘ █░
        EXPECT_EQ(screen.row_text(2), "oo**>v^│──┬┌┐└┘#:" + blanks(63));
        for (int col = 7; col < 15; ++col) EXPECT_TRUE(screen.cells[2][col].line_drawing) << col;
        EXPECT_FALSE(screen.cells[2][15].line_drawing);
        EXPECT_EQ(screen.row_text(3), "┌" + repeat("─", 38) + "┐" + blanks(40));
        EXPECT_EQ(screen.row_text(4).substr(0, 14), "│ last key: ");
        EXPECT_EQ(screen.row_attrs(3).substr(0, 80), repeat("1F", 40));
        const std::string output = s.recorded_output();
        ASSERT_FALSE(output.empty());
        for (unsigned char byte : output) ASSERT_LT(byte, 0x80) << output;
        // The ASCII set is back at the end, for the shell.
        EXPECT_EQ(output.rfind("\x1b(B"), output.rfind("\x1b(")) << output;
    }
}

// NO_COLOR: a monochrome adapter's look, with no colour sequence at all.
TEST(TerminalEndToEnd, NoColorShowsTheScreenInMonochrome) {
    auto options = keytest({"--keys", "1"});
    options.env = {{"NO_COLOR", "1"}};
    options.record_output = true;
    TmuxSession s(options);
    ASSERT_TRUE(s.wait_for_text("the bottom row")) << s.last().dump();
    s.press("x");
    ASSERT_EQ(s.wait_for_exit(), 0);
    const Screen screen = s.capture();
    for (int row = 0; row < screen.rows(); ++row)
        for (const ScreenCell& cell : screen.cells[row]) {
            ASSERT_EQ(cell.fg, -1) << row;
            ASSERT_EQ(cell.bg, -1) << row;
            ASSERT_FALSE(cell.blink) << row;
        }
    // Row 1: A..P in foregrounds 0 to 15 on black, then 0..7 white on every background.
    const auto& samples = screen.cells[1];
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(samples[10 + i].bold, i >= 8);
        EXPECT_EQ(samples[10 + i].underline, i == 1 || i == 9);
        EXPECT_FALSE(samples[10 + i].reverse);
    }
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(samples[30 + i].bold && !samples[30 + i].reverse);
    // "the bottom row" in 70h: reverse, like the highlight; the title in 1Fh bold.
    EXPECT_TRUE(screen.cells[24][0].reverse);
    EXPECT_FALSE(screen.cells[24][0].bold);
    EXPECT_TRUE(screen.cells[0][30].bold);
    EXPECT_FALSE(screen.cells[0][30].reverse);
    // No SGR parameter of the output names a colour.
    const std::string output = s.recorded_output();
    for (std::size_t at = output.find("\x1b["); at != std::string::npos;
         at = output.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < output.size() &&
               (std::isdigit(static_cast<unsigned char>(output[end])) || output[end] == ';'))
            ++end;
        if (end >= output.size() || output[end] != 'm') continue;
        std::stringstream params(output.substr(at + 2, end - at - 2));
        std::string p;
        while (std::getline(params, p, ';')) {
            const int n = p.empty() ? 0 : std::stoi(p);
            EXPECT_TRUE(n == 0 || n == 1 || n == 4 || n == 7 || n == 22 || n == 24 || n == 27)
                << "SGR " << n;
        }
    }
}

// A terminal type that takes no escape sequences is refused before anything is drawn.
TEST(TerminalEndToEnd, ADumbTerminalIsRefused) {
    const std::string reason =
        "velk: the terminal type (TERM) is unset, empty or dumb; the screen needs one that "
        "takes escape sequences";
    for (const char* term : std::initializer_list<const char*>{"dumb", "", nullptr}) {
        TmuxSession::Options options;
        options.program = "/usr/bin/env";
        if (term == nullptr)
            options.args = {"-u", "TERM", built_program("velk_keytest")};
        else
            options.args = {std::string("TERM=") + term, built_program("velk_keytest")};
        options.record_output = true;
        TmuxSession s(options);
        ASSERT_EQ(s.wait_for_exit(), 1) << (term ? term : "unset");
        EXPECT_EQ(s.modes_after(), s.modes_before());
        EXPECT_EQ(s.capture().row_text(0).substr(0, 80), reason.substr(0, 80));
        EXPECT_EQ(s.recorded_output().find('\x1b'), std::string::npos);
    }
}

}  // namespace
}  // namespace velk::test
