// The terminal's modes and the signal handlers that restore them. One static record holds the
// terminal, its original modes and what has been changed, because a signal handler has no
// other way to reach them; the handlers use only async-signal-safe calls.
#include "platform/terminal/terminal_modes.h"

#include <fcntl.h>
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
    termios raw{};
    volatile sig_atomic_t raw_applied = 0;   // the input modes are ours
    volatile sig_atomic_t want_raw = 0;      // the program wants them (again after a stop)
    volatile sig_atomic_t full_applied = 0;  // autowrap off, keypad on, maybe cursor hidden
    volatile sig_atomic_t want_full = 0;
    volatile sig_atomic_t cursor_hidden = 0;
    volatile sig_atomic_t cursor_row = -1;  // the screen's cursor, where a line end goes
    volatile sig_atomic_t cursor_col = 0;
    volatile sig_atomic_t repaint = 0;
    int wake_read = -1;
    int wake_write = -1;
    struct sigaction previous[NSIG] {};
};

TerminalRecord record;

constexpr char full_screen_on[] = "\x1b[?7l\x1b=";
constexpr char clear_black[] = "\x1b[0;40m\x1b[2J";
constexpr char cursor_off[] = "\x1b[?25l";
constexpr char normal_mode[] = "\x1b[0m\x1b[?7h\x1b>\x1b[?25h";

void put(const char* text) { write_terminal(text, std::strlen(text)); }

void apply_raw() {
    if (record.fd < 0) return;
    tcsetattr(record.fd, TCSADRAIN, &record.raw);
    record.raw_applied = 1;
}

void apply_full(bool clear) {
    if (record.fd < 0) return;
    put(full_screen_on);
    if (clear) put(clear_black);
    if (record.cursor_hidden) put(cursor_off);
    record.full_applied = 1;
}

// Places the terminal's cursor at the screen's cursor (1-based CUP), signal-safe.
void put_cursor() {
    if (record.cursor_row < 0) return;
    char text[24] = "\x1b[";
    int length = 2;
    for (int value : {static_cast<int>(record.cursor_row), static_cast<int>(record.cursor_col)}) {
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

void restore(bool line_end) {
    if (record.fd < 0) return;
    if (record.full_applied) {
        if (line_end) put_cursor();
        put(normal_mode);
        if (line_end) put("\r\n");
        record.full_applied = 0;
    }
    if (record.raw_applied) {
        tcsetattr(record.fd, TCSADRAIN, &record.original);
        record.raw_applied = 0;
    }
}

void wake() {
    if (record.wake_write < 0) return;
    const char byte = 1;
    const ssize_t ignored = write(record.wake_write, &byte, 1);
    (void)ignored;
}

// SIGTERM, SIGHUP, SIGQUIT, SIGINT: the terminal back, then the signal's own action.
void on_terminate(int sig) {
    const int saved = errno;
    restore(true);
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

// A crash: the terminal back, then the handler that was there before (the default, or a
// sanitizer's), which runs when the faulting instruction repeats or abort raises again.
void on_crash(int sig) {
    restore(true);
    sigaction(sig, &record.previous[sig], nullptr);
    if (sig == SIGABRT) raise(sig);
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

// SIGTSTP from kill (the keys themselves arrive as keys): stop with the terminal in its
// normal mode; SIGCONT takes full-screen mode back. In an orphaned process group the
// system discards the stop, and the program goes straight on in full-screen mode.
void on_stop(int sig) {
    const int saved = errno;
    restore(false);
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
    errno = saved;
}

void on_continue(int) {
    const int saved = errno;
    resume(true);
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

}  // namespace

bool open_terminal() {
    if (record.fd >= 0) return true;
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (!isatty(fd) || tcgetattr(fd, &record.original) != 0) {
        close(fd);
        return false;
    }
    record.raw = record.original;
    record.raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    record.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    record.raw.c_cflag |= CS8;
    record.raw.c_cc[VMIN] = 1;
    record.raw.c_cc[VTIME] = 0;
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
    enter_raw_input();
    record.want_full = 1;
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

void install_signal_handlers() {
    if (record.wake_read >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        record.wake_read = fds[0];
        record.wake_write = fds[1];
    }
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        handle(sig, on_terminate, SA_NODEFER);
        // A signal that the program was started with ignored (nohup) stays ignored.
        if (record.previous[sig].sa_handler == SIG_IGN)
            sigaction(sig, &record.previous[sig], nullptr);
    }
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(sig, on_crash, SA_NODEFER);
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
    while (length > 0 && record.fd >= 0) {
        const ssize_t n = write(record.fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        length -= static_cast<unsigned long>(n);
    }
}

}  // namespace velk::terminal
