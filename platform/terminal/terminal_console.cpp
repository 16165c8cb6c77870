// The terminal's console: standard output before and after the first drawing, line input
// with echo from the keyboard, and a line from redirected standard input.
#include <unistd.h>

#include <cerrno>

#include "platform/scan_codes.h"
#include "platform/terminal/terminal_video.h"

namespace velk {
namespace {

void write_fd(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// One line from a file or pipe, without its line end (LF, CR LF, or a CR at the end of the
// input); a line longer than `limit` is read to its end and refused.
bool read_stdin(char* buffer, std::size_t limit) {
    std::size_t length = 0;
    bool too_long = false;
    bool any = false;
    bool carriage_return = false;  // a CR held back: part of the line end if LF follows
    auto keep = [&](char c) {
        if (length < limit) {
            buffer[length++] = c;
        } else {
            too_long = true;
        }
    };
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        if (carriage_return) keep('\r');
        carriage_return = c == '\r';
        if (!carriage_return) keep(c);
    }
    buffer[length] = '\0';  // a CR at the end of the input ends the line too
    return any && !too_long;
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalVideo& video)
    : stdout_is_terminal(isatty(1) != 0), stdin_is_terminal(isatty(0) != 0), video_(video) {}

void TerminalConsole::write(const char* text, std::size_t length) {
    if (!stdout_is_terminal || !video_.drawing()) {
        write_fd(1, text, length);
        return;
    }
    for (std::size_t i = 0; i < length; ++i) video_.teletype(text[i]);
}

bool TerminalConsole::read_line(char* buffer, std::size_t limit) {
    if (!stdin_is_terminal) return read_stdin(buffer, limit);
    return type_line(buffer, limit);
}

// Typing with echo: printable characters at the cursor up to the limit, Backspace erases the
// last, Esc all, Enter ends; every other key is ignored. A character outside ASCII is echoed
// but cannot be part of a name that reaches the disk, so a line that holds one when Enter is
// pressed is refused as a whole rather than taken with the letter left out.
bool TerminalConsole::type_line(char* buffer, std::size_t limit) {
    const int start = video_.cursor_row * video_cols + video_.cursor_col;
    std::size_t length = 0;
    // Shows `c` in character `at` of the line (in its cell's attribute), cursor after `cursor`.
    auto echo = [&](std::size_t at, char c, std::size_t cursor_at) {
        const int index = start + static_cast<int>(at);
        if (index < video_.rows() * video_cols)
            video_.store(index, static_cast<uint8_t>(c), video_.cell_at(index).attr);
        const int cursor = start + static_cast<int>(cursor_at);
        video_.cursor_row = cursor / video_cols;
        video_.cursor_col = cursor % video_cols;
        video_.changed();
    };
    for (;;) {
        const BiosKey key = video_.read_bios_key();
        if (key.scan == k_enter && key.ch == 0x0D) break;
        if (key.scan == k_esc) {
            while (length > 0) {
                --length;
                echo(length, ' ', length);
            }
        } else if (key.scan == k_backspace && key.ch == 0x08) {
            if (length > 0) {
                --length;
                echo(length, ' ', length);
            }
        } else if (key.ch >= 0x20 && key.ch <= 0x7E && length < limit) {
            buffer[length] = static_cast<char>(key.ch);
            echo(length, static_cast<char>(key.ch), length + 1);
            ++length;
        } else if (key.scan == k_none && length < limit) {
            // Its code page 437 glyph where it has one, else an inverted question mark.
            const char shown = static_cast<char>(key.ch != 0 ? key.ch : 0xA8);
            buffer[length] = shown;
            echo(length, shown, length + 1);
            ++length;
        }
    }
    buffer[length] = '\0';
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<uint8_t>(buffer[i]) >= 0x80) {
            buffer[0] = '\0';
            return false;
        }
    }
    return true;
}

void TerminalConsole::release_terminal() { video_.release(); }

void TerminalConsole::reclaim_terminal() { video_.reclaim(); }

}  // namespace velk
