// The terminal's modes and the signal handlers that restore them. One static record holds the
// terminal, its original modes and what has been changed, because a signal handler has no
// other way to reach them; the handlers use only async-signal-safe calls.
#include "platform/terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace velk::terminal {
namespace {

struct TerminalRecord {
    int fd = -1;
    termios original{};
    termios raw{};   // raw input, for keys read before the screen is drawn
    termios full{};  // raw input and output post-processing off, for full-screen mode
    volatile sig_atomic_t raw_applied = 0;   // the input modes are ours
    volatile sig_atomic_t want_raw = 0;      // the program wants them (again after a stop)
    volatile sig_atomic_t full_applied = 0;  // autowrap off, keypad on, maybe cursor hidden
    volatile sig_atomic_t want_full = 0;
    volatile sig_atomic_t cursor_hidden = 0;
    volatile sig_atomic_t cursor_row = -1;  // the screen's cursor, where a line end goes
    volatile sig_atomic_t cursor_col = 0;
    volatile sig_atomic_t last_row = -1;  // the layout's last row, where a stop leaves the cursor
    volatile sig_atomic_t repaint = 0;
    volatile sig_atomic_t monochrome = 0;  // clearing sends no colour
    volatile sig_atomic_t in_handler = 0;  // writes are bounded: the program is leaving or stopping
    int wake_read = -1;
    int wake_write = -1;
    struct sigaction previous[NSIG] {};
};

TerminalRecord record;

constexpr char full_screen_on[] = "\x1b[?7l\x1b=";
constexpr char clear_black[] = "\x1b[0;40m\x1b[2J";
constexpr char clear_plain[] = "\x1b[0m\x1b[2J";
constexpr char cursor_off[] = "\x1b[?25l";
// The ASCII character set, attributes reset, autowrap on, normal keypad, the cursor shown.
constexpr char normal_mode[] = "\x1b(B\x1b[0m\x1b[?7h\x1b>\x1b[?25h";

// A signal handler gives the terminal this long to take its bytes: a terminal that does not
// drain its output (a stalled connection) must not keep the program from ending.
constexpr int handler_write_budget_ms = 250;
constexpr cc_t disabled_key = _POSIX_VDISABLE;
constexpr cc_t ctrl_c = 0x03;
constexpr cc_t ctrl_z = 0x1A;

void put(const char* text) { write_terminal(text, std::strlen(text)); }

// The program's own changes wait until the output before them has reached the terminal; a
// handler's take effect at once.
int when() { return record.in_handler ? TCSANOW : TCSADRAIN; }

void apply_raw() {
    if (record.fd < 0) return;
    const termios& modes = record.want_full ? record.full : record.raw;
    tcsetattr(record.fd, when(), &modes);
    record.raw_applied = 1;
}

void apply_full(bool clear) {
    if (record.fd < 0) return;
    put(full_screen_on);
    if (clear) put(record.monochrome ? clear_plain : clear_black);
    if (record.cursor_hidden) put(cursor_off);
    record.full_applied = 1;
}

// Places the terminal's cursor at a row and column of the screen (1-based CUP), signal-safe.
void put_cursor(int row, int col) {
    if (row < 0) return;
    char text[24] = "\x1b[";
    int length = 2;
    for (int value : {row, col}) {
        char digits[8];
        int count = 0;
        value += 1;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 8);
        while (count > 0) text[length++] = digits[--count];
        text[length++] = ';';
    }
    text[length - 1] = 'H';
    write_terminal(text, static_cast<unsigned long>(length));
}

void give_back_modes() {
    if (!record.raw_applied) return;
    tcsetattr(record.fd, when(), &record.original);
    record.raw_applied = 0;
}

// The terminal back in its normal mode. With `line_end` the cursor goes where the screen's
// cursor stands and a line end follows; `at_last_row` puts it at the start of the screen's
// last row instead, which the layout leaves blank, for what the shell writes next. In a
// handler the line discipline comes back first, so that a second signal in the middle of
// the writes finds the terminal in its normal mode already.
void restore(bool line_end, bool at_last_row = false) {
    if (record.fd < 0) return;
    if (record.in_handler) give_back_modes();
    if (record.full_applied) {
        if (at_last_row) put_cursor(record.last_row, 0);
        if (line_end) put_cursor(record.cursor_row, record.cursor_col);
        put(normal_mode);
        if (line_end) put("\r\n");
        record.full_applied = 0;
    }
    give_back_modes();
}

void wake() {
    if (record.wake_write < 0) return;
    const char byte = 1;
    const ssize_t ignored = write(record.wake_write, &byte, 1);
    (void)ignored;
}

// Every signal whose default ends the process (SIGTERM, SIGHUP, SIGINT and Ctrl-C, SIGUSR1,
// SIGALRM, ...): the terminal back, with the cursor on the screen's last row, which the layout
// leaves blank, for the shell's prompt; then the signal's own action.
void on_terminate(int sig) {
    record.in_handler = 1;
    restore(false, true);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the signal's default ends the process
}

// A crash: the terminal back, then the handler that was there before (the default, or a
// sanitizer's). A real fault runs it when the faulting instruction repeats; a crash signal
// sent by a process (kill, abort) is raised again, so the program never runs on after it.
void on_crash(int sig, siginfo_t* info, void*) {
    record.in_handler = 1;
    restore(false, true);
    sigaction(sig, &record.previous[sig], nullptr);
    if (info == nullptr || info->si_code <= 0) {
        raise(sig);
        signal(sig, SIG_DFL);  // the handler before returned: end as the default does
        raise(sig);
    }
}

// Full-screen mode back after a stop, and the whole screen painted again. After SIGCONT the
// modes are set even where they seem to be in force: a shell may have changed them while
// the program was stopped by SIGSTOP.
void resume(bool always) {
    if (record.want_raw && (always || !record.raw_applied)) apply_raw();
    if (record.want_full && (always || !record.full_applied)) apply_full(false);
    record.repaint = 1;
    wake();
}

// SIGTSTP, from Ctrl-Z or from kill: stop with the terminal in its normal mode and the
// cursor on the screen's last row, where the shell's report goes; SIGCONT takes full-screen mode
// back. In an orphaned process group the system discards the stop, and the program goes
// straight on in full-screen mode.
void on_stop(int sig) {
    const int saved = errno;
    record.in_handler = 1;
    restore(false, true);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    sigaction(sig, &again, nullptr);
    resume(false);
    record.in_handler = 0;
    errno = saved;
}

void on_continue(int) {
    const int saved = errno;
    const sig_atomic_t outer = record.in_handler;
    record.in_handler = 1;
    resume(true);
    record.in_handler = outer;
    errno = saved;
}

void on_resize(int) {
    const int saved = errno;
    record.repaint = 1;
    wake();
    errno = saved;
}

void at_exit() { restore(true); }

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &record.previous[sig]);
}

// The signals whose default action ends the process and that no fault raises.
constexpr int terminating_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,
    SIGXCPU, SIGPROF, SIGVTALRM, SIGIO,   SIGSTKFLT, SIGPWR,
};
// The signals a fault raises; abort and kill send them too.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void handle_terminating(int sig) {
    handle(sig, on_terminate, SA_NODEFER);
    // A signal that the program was started with ignored (nohup) stays ignored.
    if (record.previous[sig].sa_handler == SIG_IGN) sigaction(sig, &record.previous[sig], nullptr);
}

// Writes with a deadline, for the handlers.
void write_bounded(const char* bytes, unsigned long length) {
    const long long deadline = now_ms() + handler_write_budget_ms;
    while (length > 0) {
        const ssize_t n = write(record.fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<unsigned long>(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) return;
        const long long left = deadline - now_ms();
        if (left <= 0) return;
        pollfd out{record.fd, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(left));
    }
}

}  // namespace

bool open_terminal() {
    if (record.fd >= 0) return true;
    // Non-blocking, so that a handler can give up on a terminal that takes no more output;
    // the program's own writes wait for it (write_terminal).
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    if (!isatty(fd) || tcgetattr(fd, &record.original) != 0) {
        close(fd);
        return false;
    }
    // Raw input, except that Ctrl-C and Ctrl-Z stay the interrupt and the stop, as in any
    // Linux program; they then reach the program as SIGINT and SIGTSTP, also during long
    // work. No other key makes a signal.
    record.raw = record.original;
    record.raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    record.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    record.raw.c_lflag |= ISIG;
    record.raw.c_cflag |= CS8;
    record.raw.c_cc[VMIN] = 1;
    record.raw.c_cc[VTIME] = 0;
    record.raw.c_cc[VINTR] = ctrl_c;
    record.raw.c_cc[VSUSP] = ctrl_z;
    record.raw.c_cc[VQUIT] = disabled_key;
    // Full-screen mode sends every byte as written: a line end is not post-processed.
    record.full = record.raw;
    record.full.c_oflag &= ~OPOST;
    record.fd = fd;
    std::atexit(at_exit);
    return true;
}

int terminal_fd() { return record.fd; }

bool terminal_size(int& cols, int& rows) {
    winsize ws{};
    if (record.fd < 0 || ioctl(record.fd, TIOCGWINSZ, &ws) != 0) return false;
    cols = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

void enter_raw_input() {
    record.want_raw = 1;
    if (!record.raw_applied) apply_raw();
}

void enter_full_screen(bool clear) {
    record.want_raw = 1;
    record.want_full = 1;
    apply_raw();
    apply_full(clear);
}

bool full_screen() { return record.full_applied != 0; }

void leave_terminal(bool line_end) {
    record.want_raw = 0;
    record.want_full = 0;
    restore(line_end);
}

void note_cursor(int row, int col, bool hidden) {
    record.cursor_row = row;
    record.cursor_col = col;
    record.cursor_hidden = hidden ? 1 : 0;
}

void note_layout(int last_row, bool monochrome) {
    record.last_row = last_row;
    record.monochrome = monochrome ? 1 : 0;
}

void install_signal_handlers() {
    if (record.wake_read >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        record.wake_read = fds[0];
        record.wake_write = fds[1];
    }
    for (int sig : terminating_signals) handle_terminating(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle_terminating(sig);
    for (int sig : crash_signals) {
        struct sigaction action {};
        action.sa_sigaction = on_crash;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, &record.previous[sig]);
    }
    // A write beyond the file size limit or into a closed pipe fails with an error, which
    // the writer reports, instead of ending the program.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    handle(SIGTSTP, on_stop, 0);
    handle(SIGCONT, on_continue, SA_RESTART);
    handle(SIGWINCH, on_resize, SA_RESTART);
}

int wake_fd() { return record.wake_read; }

bool take_repaint_request() {
    if (record.wake_read >= 0) {
        char drain[64];
        while (read(record.wake_read, drain, sizeof drain) > 0) {
        }
    }
    if (!record.repaint) return false;
    record.repaint = 0;
    return true;
}

void discard_input() {
    if (record.fd >= 0) tcflush(record.fd, TCIFLUSH);
}

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void write_terminal(const char* bytes, unsigned long length) {
    if (record.fd < 0) return;
    if (record.in_handler) {
        write_bounded(bytes, length);
        return;
    }
    while (length > 0) {
        const ssize_t n = write(record.fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return;
            pollfd out{record.fd, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
        bytes += n;
        length -= static_cast<unsigned long>(n);
    }
}

}  // namespace velk::terminal
