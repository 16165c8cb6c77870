// End-to-end tests through a real terminal: a program runs in a private tmux server (its own
// socket, no configuration file, 80 x 25 set explicitly, TERM tmux-256color, LANG C.UTF-8,
// COLORTERM empty unless asked, XDG_CONFIG_HOME an empty directory unless asked, escape-time
// 0, the pane kept with its screen after the end).
// The test sends keys, waits for the screen to show their effect, reads it back as text and
// colours cell by cell, and gets the exit status and the terminal's modes from before the
// program started and after it ended.
//
//     TmuxSession s({.program = built_program("velk_keytest"), .args = {"--keys", "2"}});
//     ASSERT_TRUE(s.wait_for_text("scan codes")) << s.last().dump();
//     s.press("F1");
//     ASSERT_TRUE(s.wait_for_text("scan 59"));
//     s.press("Escape");                 // always alone, then wait for its effect
//     EXPECT_EQ(s.wait_for_exit(), 0);   // the exit code (128 + n after signal n)
//     EXPECT_EQ(s.modes_after(), s.modes_before());
//     EXPECT_EQ(s.capture().row_attrs(0).substr(0, 4), "1F1F");
//
// Checks never rest on a fixed sleep: every wait polls the screen until its condition holds
// or the timeout passes. A check that a key changes nothing must be followed by a key whose
// effect shows, so that it cannot pass before the program read the first key.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk::test {

// One cell of the captured screen. Colours are PC colour numbers (0-15 foreground, 0-7
// background; ANSI and exact VGA colours are both mapped back), or -1 for the terminal's
// default colour.
struct ScreenCell {
    std::string glyph = " ";  // UTF-8
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool line_drawing = false;  // from the DEC line-drawing set (glyph: its single-line form)
};

// The captured screen: rows of cells, the cursor's position.
struct Screen {
    std::vector<std::vector<ScreenCell>> cells;  // rows x 80
    int cursor_row = 0;
    int cursor_col = 0;

    int rows() const { return static_cast<int>(cells.size()); }
    // The row's text in UTF-8, every cell (trailing blanks included).
    std::string row_text(int row) const;
    // The row's text as code page 437 bytes ('?' for a glyph that is not in it).
    std::string row_cp437(int row) const;
    // Two hex digits per cell, the PC attribute (blink in bit 7) as MemoryVideo gives it;
    // "--" for a cell in the terminal's default colours.
    std::string row_attrs(int row) const;
    // One hex digit per cell, its background ("-" for the default): for blank cells, whose
    // foreground the terminal never shows.
    std::string row_backgrounds(int row) const;
    // Whether any row contains `text` (UTF-8).
    bool contains(std::string_view text) const;
    bool operator==(const Screen& other) const;
    // The whole screen as text, one row a line, for failure messages.
    std::string dump() const;
};

// The same screen as the user sees it: the same glyph in every cell, in the same colours and
// blink; a blank shows only its background, and the terminal's default background is the
// black it was cleared in.
bool same_cells(const Screen& a, const Screen& b);

// The terminal's modes: the line discipline (stty -g) and tmux's own view of the modes that
// a program can switch (autowrap, keypad, cursor keys, cursor visibility, insert, origin,
// alternate screen, mouse).
struct TerminalModes {
    std::string stty;
    std::string flags;
    bool operator==(const TerminalModes&) const = default;
};
// For test failure messages.
std::ostream& operator<<(std::ostream& out, const TerminalModes& modes);

// The exit status as the shell reports it: the exit code, or 128 + the signal's number.
struct ExitStatus {
    int code = -1;
    bool operator==(int c) const { return code == c; }
};

class TmuxSession {
public:
    struct Options {
        std::string program;  // absolute path
        std::vector<std::string> args;
        std::string directory;  // working directory; empty: a fresh temporary one
        int cols = 80;
        int rows = 25;
        std::string colorterm;                                 // COLORTERM; empty by default
        std::vector<std::pair<std::string, std::string>> env;  // more variables
        std::string after_exit;      // printed by the shell after the program ended
        bool record_output = false;  // keep every byte the pane receives (recorded_output)
    };

    // Starts the server and the program (after recording the modes before it).
    explicit TmuxSession(Options options);
    ~TmuxSession();  // kills the server, removes the temporary files
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // One key by its tmux name (F1 Home End PageUp PageDown DC Left Right Up Down Enter
    // Escape Tab Space BSpace, C-a, M-x, or a single character; ";" is escaped here).
    void press(const std::string& key);
    // Literal text, as typed.
    void type(const std::string& text);
    // Raw bytes as the terminal would send them, e.g. "\x1b[1;5A".
    void send_bytes(std::string_view bytes);
    // Sends a signal to the program itself (not to the shell around it).
    void signal(int sig);
    // Changes the window's size (the program gets SIGWINCH).
    void resize(int cols, int rows);
    // Resets the pane's terminal as a terminal reset would: screen cleared, modes default.
    void reset_terminal();

    Screen capture() const;
    // Polls the screen until `ready` holds; false (with the last screen kept in last()) when
    // the timeout passes.
    bool wait_until(const std::function<bool(const Screen&)>& ready,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool wait_for_text(std::string_view text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the screen differs from `before`, then until it stays the same for a while.
    bool wait_for_change(const Screen& before,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const Screen& last() const { return last_; }

    // Waits for the program to end and gives its status; nullopt on timeout.
    std::optional<ExitStatus> wait_for_exit(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool exited() const;
    // The program's pid once it has started, else -1.
    int pid() const;

    const TerminalModes& modes_before() const { return before_; }
    // The modes now, while the program (or one it started) runs.
    TerminalModes modes_now() const;
    // The modes right after the program ended (read by wait_for_exit).
    const TerminalModes& modes_after() const { return after_; }

    const std::string& directory() const { return directory_; }
    // The pane's terminal device (/dev/pts/N).
    std::string pane_tty() const;
    // Every byte the pane has received so far, when the options asked for it.
    std::string recorded_output() const;

private:
    std::string tmux(const std::vector<std::string>& args, bool check = true) const;
    std::string read_flags() const;

    Options options_;
    std::string socket_;
    std::string work_;       // the harness's own temporary directory
    std::string directory_;  // the program's working directory
    bool own_directory_ = false;
    TerminalModes before_;
    TerminalModes after_;
    bool after_read_ = false;
    Screen last_;
};

// The path of a program built by this project (tools/ and velk itself).
std::string built_program(const std::string& name);

// Runs a program without a controlling terminal (a new session, standard input from
// /dev/null), collecting standard output and error; for the refusals.
struct PlainRun {
    int code = -1;
    std::string out;
    std::string err;
};
PlainRun run_without_terminal(const std::string& program, const std::vector<std::string>& args);

}  // namespace velk::test
