// The terminal screen: the set-up and its refusals, the lazy start of full-screen mode, the
// presentations, and the wait for a key over the terminal and the signals' wake-up pipe.
#include "platform/terminal/terminal_video.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/program_exit.h"
#include "platform/terminal/terminal_modes.h"

namespace velk {
namespace {

constexpr long long present_interval_ms = 100;
constexpr char clear_black[] = "\x1b[0;40m\x1b[2J";
constexpr char clear_plain[] = "\x1b[0m\x1b[2J";
// The smallest terminal the screen is set up on; one of exactly 24 rows gets a 24-row screen.
constexpr int least_rows = 24;
constexpr int short_screen_rows = 24;

// The terminal is gone (hung up, or reading fails): end as on a hang-up.
[[noreturn]] void terminal_lost() {
    raise(SIGHUP);
    throw ProgramExit{1};  // when SIGHUP is ignored
}

[[noreturn]] void refuse(const char* reason) {
    const ssize_t ignored = ::write(2, reason, std::strlen(reason));
    (void)ignored;
    throw ProgramExit{1};
}

bool set_and_not_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

ColourMode colour_mode_of_environment() {
    if (set_and_not_empty("NO_COLOR")) return ColourMode::monochrome;
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourMode::truecolour;
    return ColourMode::ansi16;
}

// UTF-8 where the locale's character set is UTF-8 (as setlocale(LC_CTYPE, "") would make
// it), else only ASCII and the line-drawing set. The program's own locale is left as it is.
GlyphSet glyph_set_of_locale() {
    const UserCharacterSet user;
    return user.utf8() ? GlyphSet::utf8 : GlyphSet::ascii;
}

// A terminal that cannot take escape sequences: no TERM, an empty one, or dumb.
bool dumb_terminal() {
    const char* term = std::getenv("TERM");
    return term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0;
}

// The notice while the terminal is smaller than the screen: the size it needs, in as much
// of the sentence as fits the terminal's width.
std::string small_terminal_notice(int rows, int width) {
    char size[24];
    std::snprintf(size, sizeof size, "%d x %d", video_cols, rows);
    for (std::string text : {std::string("VELK needs a terminal of at least ") + size,
                             std::string("VELK needs ") + size, std::string(size)}) {
        if (static_cast<int>(text.size()) <= width) return text;
    }
    return std::string(size).substr(0, static_cast<std::size_t>(width > 0 ? width : 0));
}

// The text box over what the frame just sent; then the terminal forgets what it shows, so
// that every cell is sent again once the box has gone.
void draw_box_over(TerminalImage& image, const ShownTextBox& box, const Frame& frame,
                   ColourMode mode, std::string& out) {
    const UserCharacterSet user;
    render_text_box(box, mode, user.utf8(), out);
    image.valid = false;
    image.sgr = -1;
    image.cursor_row = -1;
    image.cursor_col = -1;
    image.line_drawing = -1;
    if (frame.cursor_visible) {
        // The cursor back where the screen has it.
        char move[32];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", frame.cursor_row + 1, frame.cursor_col + 1);
        out += move;
    }
}

}  // namespace

int detected_last_row(int terminal_rows) {
    for (int mode_rows : {50, 43, 28})
        if (terminal_rows >= mode_rows) return mode_rows - 1;
    return 24;
}

TerminalVideo::TerminalVideo() : console_(*this) { out_.reserve(16384); }

TerminalVideo::~TerminalVideo() {
    if (opened_) finish();
    stop_presenter();
}

AdapterInfo TerminalVideo::adapter() {
    if (opened_) return info_;
    if (!terminal::open_terminal()) refuse("velk: there is no terminal to show the screen on\n");
    if (dumb_terminal())
        refuse(
            "velk: the terminal type (TERM) is unset, empty or dumb; the screen needs one that "
            "takes escape sequences\n");
    int cols = 0;
    int rows = 0;
    if (!terminal::terminal_size(cols, rows) || cols < video_cols || rows < least_rows) {
        char reason[120];
        std::snprintf(reason, sizeof reason,
                      "velk: the terminal has %d x %d cells; it needs at least %d x %d\n", cols,
                      rows, video_cols, least_rows);
        refuse(reason);
    }
    terminal::install_signal_handlers();
    mode_ = colour_mode_of_environment();
    glyphs_ = glyph_set_of_locale();
    info_ = AdapterInfo{};  // a VGA in mode 3 with 80 columns
    info_.font_last_row = detected_last_row(rows);
    if (rows == short_screen_rows) info_.display_rows = short_screen_rows;
    opened_ = true;
    return info_;
}

void TerminalVideo::clamp_cursor(int& row, int& col) const {
    row = cursor_row < rows() ? cursor_row : rows() - 1;
    col = cursor_col < video_cols ? cursor_col : video_cols - 1;
}

void TerminalVideo::start_full_screen() {
    started_ = true;
    int row = 0;
    int col = 0;
    clamp_cursor(row, col);
    terminal::note_cursor(row, col, (cursor_shape & 0x2000) != 0);
    terminal::note_layout(rows() - 1, mode_ == ColourMode::monochrome);
    terminal::enter_full_screen(true);
    set_cleared(image_);
    last_present_ms_ = terminal::now_ms();
    // The presenter takes no signals: the handlers run on the program's own thread.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    presenter_ = std::thread([this] { present_late(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void TerminalVideo::changed() {
    if (!opened_ || generation() == 0 || finished_ || released_) return;
    if (!started_) start_full_screen();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (terminal::now_ms() - last_present_ms_ < present_interval_ms) {
            // Long work may follow: the presenter sends this state when the time has come.
            const std::size_t count = static_cast<std::size_t>(rows()) * video_cols;
            std::copy(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(count),
                      copy_.begin());
            copy_rows_ = rows();
            clamp_cursor(copy_cursor_row_, copy_cursor_col_);
            copy_cursor_visible_ = (cursor_shape & 0x2000) == 0;
            if (!pending_) {
                pending_ = true;
                wake_presenter_.notify_one();
            }
            return;
        }
    }
    present();
}

void TerminalVideo::present_late() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (!pending_ || released_ || finished_) {
            wake_presenter_.wait(lock);
            continue;
        }
        const long long wait = last_present_ms_ + present_interval_ms - terminal::now_ms();
        if (wait > 0) {
            wake_presenter_.wait_for(lock, std::chrono::milliseconds(wait));
            continue;
        }
        send_locked(copy_.data(), copy_rows_, copy_cursor_row_, copy_cursor_col_,
                    copy_cursor_visible_);
    }
}

void TerminalVideo::stop_presenter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_presenter_.notify_one();
    if (presenter_.joinable()) presenter_.join();
}

void TerminalVideo::send_locked(const Cell* cells, int rows, int cursor_row, int cursor_col,
                                bool cursor_visible) {
    pending_ = false;
    int cols = 0;
    int term_rows = 0;
    if (terminal::terminal_size(cols, term_rows) && cols > 0 && term_rows > 0 &&
        (cols < video_cols || term_rows < rows)) {
        // Nothing of the screen is drawn until it fits again; the notice says what it needs.
        if (!too_small_ || repaint_) send_notice(rows, cols);
        too_small_ = true;
        repaint_ = false;
        return;
    }
    if (too_small_) {
        too_small_ = false;
        repaint_ = true;
    }
    if (repaint_) {
        out_ += mode_ == ColourMode::monochrome ? clear_plain : clear_black;
        set_cleared(image_);
        image_.cursor_visible = -1;
        repaint_ = false;
    }
    Frame frame;
    frame.cells = cells;
    frame.rows = rows;
    frame.cursor_row = cursor_row;
    frame.cursor_col = cursor_col;
    frame.cursor_visible = cursor_visible;
    render(image_, frame, mode_, out_, glyphs_);
    if (box_shown_) draw_box_over(image_, box_, frame, mode_, out_);
    terminal::note_cursor(cursor_row, cursor_col, !cursor_visible);
    terminal::write_terminal(out_.data(), out_.size());
    out_.clear();
    last_present_ms_ = terminal::now_ms();
}

void TerminalVideo::send_notice(int rows, int width) {
    std::string out = "\x1b(B\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
    out += small_terminal_notice(rows, width);
    terminal::write_terminal(out.data(), out.size());
    image_.valid = false;
    image_.cursor_visible = 0;
}

bool TerminalVideo::smaller_than_screen() const {
    int cols = 0;
    int term_rows = 0;
    return started_ && terminal::terminal_size(cols, term_rows) && cols > 0 && term_rows > 0 &&
           (cols < video_cols || term_rows < rows());
}

void TerminalVideo::present() {
    // Drawn before the screen was set up: full-screen mode begins at the first presentation.
    if (!started_ && opened_ && generation() > 0 && !released_ && !finished_) start_full_screen();
    if (!started_ || released_ || finished_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (terminal::take_repaint_request()) repaint_ = true;
    int row = 0;
    int col = 0;
    clamp_cursor(row, col);
    send_locked(cells_.data(), rows(), row, col, (cursor_shape & 0x2000) == 0);
}

BiosKey TerminalVideo::read_bios_key() {
    if (!opened_) adapter();
    present();
    terminal::enter_raw_input();
    const int fd = terminal::terminal_fd();
    BiosKey key;
    for (;;) {
        const long long now = terminal::now_ms();
        if (decoder_.next(now, key)) {
            // A key typed while the terminal cannot show the screen was typed blind: dropped,
            // with the notice put up (again).
            if (smaller_than_screen()) {
                present();
                continue;
            }
            // The terminal showed the video memory until now: the long-work clock starts here,
            // so a screen redrawn quickly after a key is sent whole at the next wait.
            std::lock_guard<std::mutex> lock(mutex_);
            last_present_ms_ = now;
            box_shown_ = false;  // the box goes; the next presentation paints every cell
            return key;
        }
        const long long wait = decoder_.wait_ms(now);
        pollfd fds[2] = {{fd, POLLIN, 0}, {terminal::wake_fd(), POLLIN, 0}};
        const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait < 0 ? -1 : static_cast<int>(wait));
        if (ready < 0 && errno != EINTR) terminal_lost();
        if (ready <= 0) continue;
        if (fds[1].fd >= 0 && (fds[1].revents & POLLIN) != 0) {
            // SIGWINCH or SIGCONT: paint every cell (before drawing there is nothing to do).
            if (terminal::take_repaint_request() && started_) {
                std::lock_guard<std::mutex> lock(mutex_);
                repaint_ = true;
            }
            present();
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        uint8_t bytes[64];
        const std::size_t room = decoder_.room() < sizeof bytes ? decoder_.room() : sizeof bytes;
        const ssize_t n = ::read(fd, bytes, room);
        if (n > 0) {
            decoder_.feed(bytes, static_cast<std::size_t>(n), terminal::now_ms());
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            terminal_lost();
        }
    }
}

void TerminalVideo::show_text_box(const TextBox& box) {
    std::lock_guard<std::mutex> lock(mutex_);
    box_ = copy_text_box(box);
    box_shown_ = true;
}

int TerminalVideo::read_key() { return read_bios_key().scan; }

void TerminalVideo::discard_typeahead() {
    if (!opened_) return;
    terminal::discard_input();
    decoder_.clear();
}

void TerminalVideo::finish() {
    if (finished_ || !opened_) return;
    present();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    stop_presenter();
    int row = 0;
    int col = 0;
    clamp_cursor(row, col);
    terminal::note_cursor(row, col, false);
    terminal::leave_terminal(started_ && !released_);
}

void TerminalVideo::release() {
    if (!opened_ || released_ || finished_) return;
    present();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) {
            // The other program writes where the screen's cursor stands.
            int row = 0;
            int col = 0;
            clamp_cursor(row, col);
            send_locked(cells_.data(), rows(), row, col, true);
        }
        released_ = true;
    }
    terminal::leave_terminal(false);
}

void TerminalVideo::reclaim() {
    if (!opened_ || !released_ || finished_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = false;
        if (started_) repaint_ = true;
    }
    if (started_) terminal::enter_full_screen(false);
    wake_presenter_.notify_one();
}

}  // namespace velk
