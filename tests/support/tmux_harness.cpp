// The tmux harness: runs tmux commands without a shell, keeps a small wrapper script around
// the program (modes before and after, its pid, its exit status), and parses capture-pane's
// text with its SGR sequences back into cells.
#include "support/tmux_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cp437.h"
#include "support/fixture_directory.h"

// Runs a program in a tmux server of its own, sends it keys and reads its screen back as cells.
// The constructor writes a wrapper script into a work directory and starts it; files there and two
// wait-for channels keep wrapper and test in step, first until the modes before the start are
// read, then until those after the end are. A capture goes through parse_capture into a Screen,
// whose methods give rows as text, code page bytes or attributes. The waiting methods repeat
// captures until a condition holds and leave the latest in last_.
extern char** environ;

namespace velk::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The pause between two looks at a file or the screen. A look at the screen costs two tmux
// processes, so a much shorter pause would mostly add load.
constexpr auto poll_interval = 20ms;
// tmux's own view of the modes a program can switch.
constexpr char flags_format[] =
    "wrap=#{wrap_flag} keypad=#{keypad_flag} ckeys=#{keypad_cursor_flag} cursor=#{cursor_flag} "
    "insert=#{insert_flag} origin=#{origin_flag} alt=#{alternate_on} mouse=#{mouse_any_flag}";

// The wrapper around the program: records the line discipline, waits for the harness to
// have read tmux's modes, runs the program (which writes its own pid first), records the
// line discipline and the status afterwards, and waits again while the harness reads tmux's
// modes (tmux drops the cursor flag of a pane whose program has ended). The shell's own
// report of a program ended by a signal is kept off the screen. The wrapper traps SIGINT, so
// that a Ctrl-C, which the terminal sends to the whole foreground group, ends the program
// alone and the wrapper records its status.
constexpr char wrapper_script[] = R"sh(w=$1; shift
trap : INT
stty -g > "$w/stty-before.tmp" 2>/dev/null; mv "$w/stty-before.tmp" "$w/stty-before"
tmux wait-for "$(cat "$w/channel")"
exec 3>&2 2>/dev/null
sh -c 'echo $$ > "$0/pid.tmp"; mv "$0/pid.tmp" "$0/pid"; exec "$@" 2>&3 3>&-' "$w" "$@"
status=$?
exec 2>&3 3>&-
stty -g > "$w/stty-after.tmp" 2>/dev/null; mv "$w/stty-after.tmp" "$w/stty-after"
cat "$w/after-exit"
echo "$status" > "$w/status.tmp"; mv "$w/status.tmp" "$w/status"
tmux wait-for "$(cat "$w/channel")-end"
)sh";

// The status is the exit code, 127 when the command could not be started, or 128 plus the signal
// number for a child that a signal ended.
struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs argv with standard input from /dev/null and collects both output streams.
// `new_session` detaches the child from any controlling terminal.
Output run_process(const std::vector<std::string>& args, bool new_session) {
    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec drops the child's original pipe ends when the command starts. The copies that
    // dup2 makes on 1 and 2 do not inherit the flag and stay open.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Holds pointers into the strings of args, which must therefore stay unchanged until the child
    // has called execvp. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A new session has no controlling terminal, so the command cannot reach the tester's
        // terminal through /dev/tty either.
        if (new_session) setsid();
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        execvp(argv[0], argv.data());
        // Reached only when execvp failed. _exit skips the exit handlers and stream buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    // The parent must give up its write ends, or the reads below would never see the end of the
    // output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    Output result;
    // Both streams are watched together. Reading one to its end first could hang once the child
    // had filled the pipe of the other.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll ignores a negative descriptor, so a finished stream is passed over while
                // the other one is still read.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The way a shell reports it: a child ended by SIGTERM, signal 15, gives 143.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q.push_back(c);
        }
    }
    return q + "'";
}

// A file that does not exist gives an empty string, not an error.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_whole(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// ANSI colour number to PC colour number: red and blue change places.
int pc_of_ansi(int a) { return ((a & 1) << 2) | (a & 2) | ((a & 4) >> 2); }

// The index is the PC colour number, with blue in bit 0 and red in bit 2. Entry 6 is brown, with
// its green at 55 and not AA.
constexpr int vga_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Only an exact match counts. The result -2 differs from -1, which stands for the terminal's
// default colour.
int pc_of_rgb(int r, int g, int b) {
    const int rgb = (r << 16) | (g << 8) | b;
    for (int i = 0; i < 16; ++i)
        if (vga_rgb[i] == rgb) return i;
    return -2;  // a colour that is no VGA colour
}

// Numbers 8 to 15 are the bright colours: 12 gives pc_of_ansi(4) + 8 = 9, light blue. Anything
// above has no PC number here, even if its shade happens to be close.
int pc_of_256(int n) {
    if (n < 8) return pc_of_ansi(n);
    if (n < 16) return pc_of_ansi(n - 8) + 8;
    return -2;
}

// The SGR state while reading the capture.
struct Pen {
    // -1 means the terminal's default colour, which is no PC colour until a sequence sets one.
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

void apply_sgr(const std::vector<int>& params, Pen& pen) {
    // A sequence without parameters is a full reset, the same as parameter 0.
    if (params.empty()) {
        pen = Pen{};
        return;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int p = params[i];
        if (p == 0) {
            pen = Pen{};
        } else if (p == 1) {
            pen.bold = true;
        } else if (p == 22) {
            pen.bold = false;
        } else if (p == 4) {
            pen.underline = true;
        } else if (p == 24) {
            pen.underline = false;
        } else if (p == 7) {
            pen.reverse = true;
        } else if (p == 27) {
            pen.reverse = false;
        } else if (p == 5 || p == 6) {
            pen.blink = true;
        } else if (p == 25) {
            pen.blink = false;
        } else if (p >= 30 && p <= 37) {
            pen.fg = pc_of_ansi(p - 30);
        } else if (p >= 90 && p <= 97) {
            // Bright colours lie 8 above the plain ones: 91 gives pc_of_ansi(1) + 8 = 12, light
            // red.
            pen.fg = pc_of_ansi(p - 90) + 8;
        } else if (p == 39) {
            pen.fg = -1;
        } else if (p >= 40 && p <= 47) {
            pen.bg = pc_of_ansi(p - 40);
        } else if (p >= 100 && p <= 107) {
            pen.bg = pc_of_ansi(p - 100) + 8;
        } else if (p == 49) {
            pen.bg = -1;
        } else if (p == 38 || p == 48) {
            // Stays at -2 when the parameters that should follow are missing or of another kind.
            int colour = -2;
            if (i + 2 < params.size() && params[i + 1] == 5) {
                colour = pc_of_256(params[i + 2]);
                // Steps over the parameters just used. In 38;5;12 the 5 would otherwise be taken
                // for blink; the colour here becomes 9.
                i += 2;
            } else if (i + 4 < params.size() && params[i + 1] == 2) {
                colour = pc_of_rgb(params[i + 2], params[i + 3], params[i + 4]);
                i += 4;
            }
            (p == 38 ? pen.fg : pen.bg) = colour;
        }
    }
}

// The first byte tells the length: E2 starts a character of 3 bytes. A stray continuation byte
// counts as 1, so the parser still moves forward.
std::size_t utf8_length(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// The glyphs of the DEC line-drawing letters (single lines), as tmux returns them between
// SO and SI.
std::string line_drawing_glyph(char letter) {
    // Letter and glyph share their position in the two lists, so an addition has to go into both
    // at the same place. A letter not listed comes back as it is.
    static const std::string letters = "jklmnqtuvwx";
    static const char* const glyphs[] = {"┘", "┐", "┌", "└", "┼", "─", "├", "┤", "┴", "┬", "│"};
    const std::size_t at = letters.find(letter);
    return at == std::string::npos ? std::string(1, letter) : glyphs[at];
}

// capture-pane -p -e -N output to cells; the SGR state carries over from line to line.
Screen parse_capture(const std::string& text, int cols, int rows) {
    Screen screen;
    Pen pen;
    bool line_drawing = false;  // between SO and SI
    std::vector<ScreenCell> row;
    auto end_row = [&] {
        // A short line is filled with default cells, so each finished row is exactly cols wide.
        row.resize(static_cast<std::size_t>(cols));
        screen.cells.push_back(std::move(row));
        row.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            end_row();
            ++i;
        } else if (b == 0x0E || b == 0x0F) {
            // The switch holds across line ends until the other control byte comes, and neither
            // byte takes up a cell.
            line_drawing = b == 0x0E;
            ++i;
        } else if (b == 0x1B) {
            if (i + 1 < text.size() && text[i + 1] == '[') {
                std::size_t j = i + 2;
                std::vector<int> params;
                int value = 0;
                bool any = false;
                while (j < text.size() &&
                       ((text[j] >= '0' && text[j] <= '9') || text[j] == ';' || text[j] == ':')) {
                    if (text[j] == ';' || text[j] == ':') {
                        // An omitted number counts as 0, so 1;;31 is read as 1, 0, 31.
                        params.push_back(any ? value : 0);
                        value = 0;
                        any = false;
                    } else {
                        value = value * 10 + (text[j] - '0');
                        any = true;
                    }
                    ++j;
                }
                // The last number has no separator behind it and is added here. A sequence with no
                // parameters leaves the list empty, which apply_sgr takes as a reset.
                if (any || !params.empty()) params.push_back(any ? value : 0);
                if (j < text.size() && text[j] == 'm') apply_sgr(params, pen);
                // Passes the final letter whatever it is; sequences other than m are skipped
                // without effect. If the text ends inside a sequence, the position lands behind
                // the end and the loop stops.
                i = j + 1;
            } else {
                i += 2;  // another escape: not part of the screen's text
            }
        } else {
            // Limited to what is left, so a character cut off at the end of the text is not read
            // past it.
            const std::size_t n = std::min(utf8_length(b), text.size() - i);
            ScreenCell cell;
            cell.glyph = text.substr(i, n);
            if (line_drawing && n == 1) {
                cell.glyph = line_drawing_glyph(text[i]);
                cell.line_drawing = true;
            }
            cell.fg = pen.fg;
            cell.bg = pen.bg;
            cell.blink = pen.blink;
            cell.bold = pen.bold;
            cell.underline = pen.underline;
            cell.reverse = pen.reverse;
            // Cells beyond the width are dropped, which keeps the row from growing past cols.
            if (static_cast<int>(row.size()) < cols) row.push_back(std::move(cell));
            i += n;
        }
    }
    // The last line may lack a line end; without this its cells would be lost.
    if (!row.empty()) end_row();
    // Adds blank rows at the bottom or cuts surplus ones, so row numbers up to rows - 1 can be
    // used.
    screen.cells.resize(static_cast<std::size_t>(rows), std::vector<ScreenCell>(cols));
    return screen;
}

// The number of bytes picks the formula: E2 94 80 gives 2000 + 500 + 0 = 2500 in hex, the
// horizontal line. An empty glyph or one of more than 4 bytes becomes a question mark.
char32_t decode_utf8(const std::string& s) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    switch (s.size()) {
        case 1: return b[0];
        case 2: return ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
        case 3: return ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
        case 4:
            return ((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) |
                   (b[3] & 0x3F);
        default: return U'?';
    }
}

// Tells apart the sessions of one process; the process number in the socket name tells apart test
// programs running side by side.
std::atomic<int> session_counter{0};

}  // namespace

// The text is UTF-8, so a byte position in it is not a column once a glyph outside ASCII comes
// before it. The row must exist; it is not checked.
std::string Screen::row_text(int row) const {
    std::string s;
    for (const auto& c : cells[static_cast<std::size_t>(row)]) s += c.glyph;
    return s;
}

// One byte per cell, so here the position is the column. A glyph without a code becomes a question
// mark.
std::string Screen::row_cp437(int row) const {
    std::string s;
    for (const auto& c : cells[static_cast<std::size_t>(row)]) {
        const int code = cp437_from_code_point(decode_utf8(c.glyph));
        s.push_back(code < 0 ? '?' : static_cast<char>(code));
    }
    return s;
}

std::string Screen::row_attrs(int row) const {
    std::string s;
    char hex[4];
    for (const auto& c : cells[static_cast<std::size_t>(row)]) {
        // Two dashes mark a cell that no PC attribute can express: a default or unknown colour, or
        // a background above 7, whose fourth bit is the blink bit.
        if (c.fg < 0 || c.bg < 0 || c.fg > 15 || c.bg > 7) {
            s += "--";
            continue;
        }
        // Blinking white on blue gives 80 + 10 + 0F = 9F in hex.
        std::snprintf(hex, sizeof hex, "%02X", (c.blink ? 0x80 : 0) | (c.bg << 4) | c.fg);
        s += hex;
    }
    return s;
}

// Unlike row_attrs this also shows the bright backgrounds 8 to 15, with one character per cell.
std::string Screen::row_backgrounds(int row) const {
    std::string s;
    for (const auto& c : cells[static_cast<std::size_t>(row)])
        s.push_back(c.bg < 0 || c.bg > 15 ? '-' : "0123456789ABCDEF"[c.bg]);
    return s;
}

// Searches row by row, so a text that wraps into the next row is not found.
bool Screen::contains(std::string_view text) const {
    for (int r = 0; r < rows(); ++r)
        if (row_text(r).find(text) != std::string::npos) return true;
    return false;
}

// The strict comparison, including the cursor and how a line was drawn; same_cells is the one that
// goes by appearance.
bool Screen::operator==(const Screen& other) const {
    if (cursor_row != other.cursor_row || cursor_col != other.cursor_col) return false;
    if (cells.size() != other.cells.size()) return false;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        if (cells[r].size() != other.cells[r].size()) return false;
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            const ScreenCell& a = cells[r][c];
            const ScreenCell& b = other.cells[r][c];
            if (a.glyph != b.glyph || a.fg != b.fg || a.bg != b.bg || a.blink != b.blink ||
                a.bold != b.bold || a.underline != b.underline || a.reverse != b.reverse ||
                a.line_drawing != b.line_drawing)
                return false;
        }
    }
    return true;
}

std::string Screen::dump() const {
    std::string s;
    for (int r = 0; r < rows(); ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        s += label + row_text(r) + "|\n";
    }
    s += "cursor " + std::to_string(cursor_row) + "," + std::to_string(cursor_col) + "\n";
    return s;
}

TmuxSession::TmuxSession(Options options) : options_(std::move(options)) {
    // The socket name selects the server, so it must be unique: sessions with the same name would
    // share one server, and the first to end would kill it for the others.
    socket_ = "velk-test-" + std::to_string(getpid()) + "-" + std::to_string(++session_counter);
    work_ = make_fixture_directory("ve").string();
    if (options_.directory.empty()) {
        directory_ = work_ + "/dir";
        fs::create_directory(directory_);
        // The directory lies inside the work directory and goes away with it; a directory given by
        // the test is left in place.
        own_directory_ = true;
    } else {
        directory_ = options_.directory;
    }
    // These files must be there before the session starts, because the wrapper reads them as soon
    // as it runs.
    write_whole(work_ + "/run.sh", wrapper_script);
    write_whole(work_ + "/channel", socket_ + "-go");
    write_whole(work_ + "/after-exit", options_.after_exit);

    // An empty configuration directory of its own, so that the user's settings never leak in;
    // a test's own XDG_CONFIG_HOME in `env` comes later and wins.
    fs::create_directory(work_ + "/config");
    // LC_ALL and LC_CTYPE would override LANG, so they are removed from the environment along with
    // NO_COLOR.
    std::string command =
        "exec env -u LC_ALL -u LC_CTYPE -u NO_COLOR TERM=tmux-256color LANG=C.UTF-8";
    command += " COLORTERM=" + quote(options_.colorterm);
    command += " XDG_CONFIG_HOME=" + quote(work_ + "/config");
    // Only the value is quoted, so the name must be a plain variable name.
    for (const auto& [name, value] : options_.env) command += " " + name + "=" + quote(value);
    command +=
        " sh " + quote(work_ + "/run.sh") + " " + quote(work_) + " " + quote(options_.program);
    for (const auto& a : options_.args) command += " " + quote(a);

    const std::string size = std::to_string(options_.cols) + "x" + std::to_string(options_.rows);
    // One tmux call sets everything up while the wrapper is still waiting, so the program starts
    // under the final options. remain-on-exit keeps the pane readable after the end, an
    // escape-time of 0 passes a lone Esc on without delay, and without the status line the pane
    // has all rows.
    tmux({"new-session",
          "-d",
          "-s",
          "main",
          "-x",
          std::to_string(options_.cols),
          "-y",
          std::to_string(options_.rows),
          "-c",
          directory_,
          command,
          ";",
          "set-option",
          "-g",
          "default-size",
          size,
          ";",
          "set-option",
          "-g",
          "escape-time",
          "0",
          ";",
          "set-option",
          "-g",
          "remain-on-exit",
          "on",
          ";",
          "set-option",
          "-g",
          "remain-on-exit-format",
          "",
          ";",
          "set-option",
          "-g",
          "status",
          "off"});
    // The wrapper has recorded the line discipline; record tmux's view, then let it go on.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The wrapper writes the file under another name and then moves it, so once it exists it is
    // complete.
    while (!fs::exists(work_ + "/stty-before")) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the program's shell did not start in tmux");
        std::this_thread::sleep_for(poll_interval);
    }
    before_.stty = trim(read_whole(work_ + "/stty-before"));
    // Has to be read before the go signal below, while the program has not yet switched any mode.
    before_.flags = read_flags();
    // Set up before the go signal too, so that the recording begins with the program's first byte.
    if (options_.record_output)
        tmux({"pipe-pane", "-O", "-t", "main", "exec cat > " + quote(work_ + "/output")});
    // Lets the wrapper go on. tmux remembers a signal that comes before the wait, so it does not
    // matter which side is first.
    tmux({"wait-for", "-S", socket_ + "-go"});
}

TmuxSession::~TmuxSession() {
    try {
        // The result is not checked, as the server may be gone already, and the catch keeps any
        // exception from leaving the destructor.
        tmux({"kill-server"}, false);
    } catch (...) {
    }
    std::error_code ignored;
    fs::remove_all(work_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, bool check) const {
    // The own socket and the empty configuration keep the tester's running tmux and settings out
    // of it.
    std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    const Output result = run_process(argv, false);
    if (check && result.status != 0)
        throw std::runtime_error("tmux " + (args.empty() ? std::string() : args[0]) +
                                 " failed: " + result.err);
    return result.out;
}

std::string TmuxSession::read_flags() const {
    return trim(tmux({"display-message", "-p", "-t", "main", flags_format}));
}

// Takes tmux's key names, so "Enter" presses that key; type would send the same word as five
// letters.
void TmuxSession::press(const std::string& key) {
    // A lone ";" would end the tmux command.
    tmux({"send-keys", "-t", "main", key == ";" ? "\\;" : key});
}

void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", "main", "-l", text}); }

void TmuxSession::send_bytes(std::string_view bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
    char hex[4];
    // The bytes must be unsigned: a negative char would print as ffffff.. and be cut to the wrong
    // digits.
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        args.emplace_back(hex);
    }
    tmux(args);
}

void TmuxSession::signal(int sig) {
    const int p = pid();
    // This check must stay ahead of kill: for it, -1 means every process it may signal and 0 the
    // caller's own group.
    if (p <= 0) throw std::runtime_error("the program has not started");
    ::kill(p, sig);
}

void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "main", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxSession::reset_terminal() { tmux({"send-keys", "-t", "main", "-R"}); }

std::string TmuxSession::pane_tty() const {
    return trim(tmux({"display-message", "-p", "-t", "main", "#{pane_tty}"}));
}

TerminalModes TmuxSession::modes_now() const {
    TerminalModes modes;
    const std::string tty = pane_tty();
    // Read from outside through the pane's device, so the running program is not disturbed.
    modes.stty = trim(run_process({"stty", "-g", "-F", tty}, false).out);
    modes.flags = read_flags();
    return modes;
}

Screen TmuxSession::capture() const {
    const std::string size = trim(tmux({"display-message", "-p", "-t", "main",
                                        "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y}"}));
    // The sizes asked for serve only if tmux's answer cannot be read. After a resize the answer
    // holds the new ones.
    int cols = options_.cols;
    int rows = options_.rows;
    int x = 0;
    int y = 0;
    std::sscanf(size.c_str(), "%d %d %d %d", &cols, &rows, &x, &y);
    Screen screen =
        parse_capture(tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}), cols, rows);
    screen.cursor_col = x;
    screen.cursor_row = y;
    return screen;
}

bool TmuxSession::wait_until(const std::function<bool(const Screen&)>& ready,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Kept even when the wait fails, so a test can still show the last screen it saw. The
        // condition is tried at least once, whatever the timeout.
        last_ = capture();
        if (ready(last_)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([&](const Screen& s) { return s.contains(text); }, timeout);
}

bool TmuxSession::wait_for_change(const Screen& before, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!wait_until([&](const Screen& s) { return !(s == before); }, timeout)) return false;
    // Then the same screen over several polls: the program has finished drawing.
    Screen previous = last_;
    int same = 0;
    // Asks for five equal captures in a row, at least 100 ms without a change; any difference
    // starts the count again.
    while (same < 5) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll_interval);
        last_ = capture();
        same = last_ == previous ? same + 1 : 0;
        previous = last_;
    }
    return true;
}

std::optional<ExitStatus> TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The wrapper puts the status file in place last, so the modes and the text after the exit are
    // there once it exists.
    while (!exited()) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(poll_interval);
    }
    // Done once only: the flags have to be read while the wrapper still waits, and the signal then
    // lets it end. Later calls just read the status again.
    if (!after_read_) {
        after_.stty = trim(read_whole(work_ + "/stty-after"));
        after_.flags = read_flags();
        after_read_ = true;
        tmux({"wait-for", "-S", socket_ + "-go-end"});
    }
    return ExitStatus{std::atoi(read_whole(work_ + "/status").c_str())};
}

// Empty unless the session was started with record_output.
std::string TmuxSession::recorded_output() const { return read_whole(work_ + "/output"); }

bool TmuxSession::exited() const { return fs::exists(work_ + "/status"); }

int TmuxSession::pid() const {
    // Before the program has started there is no file, and callers get -1.
    if (!fs::exists(work_ + "/pid")) return -1;
    return std::atoi(read_whole(work_ + "/pid").c_str());
}

std::ostream& operator<<(std::ostream& out, const TerminalModes& modes) {
    return out << "stty " << modes.stty << " / " << modes.flags;
}

std::string built_program(const std::string& name) {
    return std::string(VELK_BINARY_DIR) + "/" + name;
}

// The program gets an empty standard input, pipes for its output and a session without a terminal.
PlainRun run_without_terminal(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const Output result = run_process(argv, true);
    return PlainRun{result.status, result.out, result.err};
}

bool same_cells(const Screen& a, const Screen& b) {
    if (a.cells.size() != b.cells.size()) return false;
    // A default background looks the same as black, so -1 and 0 count as equal; -2 falls under
    // this as well.
    const auto background = [](const ScreenCell& c) { return c.bg < 0 ? 0 : c.bg; };
    for (std::size_t row = 0; row < a.cells.size(); ++row) {
        if (a.cells[row].size() != b.cells[row].size()) return false;
        for (std::size_t col = 0; col < a.cells[row].size(); ++col) {
            const ScreenCell& x = a.cells[row][col];
            const ScreenCell& y = b.cells[row][col];
            if (x.glyph != y.glyph || background(x) != background(y)) return false;
            // A blank shows neither foreground nor blink, so these matter only where there is a
            // glyph. The cursor, bold, underline and reverse are not compared at all.
            if (x.glyph != " " && (x.fg != y.fg || x.blink != y.blink)) return false;
        }
    }
    return true;
}

}  // namespace velk::test
