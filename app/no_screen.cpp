// The console on standard error and the unseen video memory.
#include "app/no_screen.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace velk {
namespace {

constexpr int esc_scan_code = 1;

}  // namespace

void ErrorConsole::write(const char* text, std::size_t length) {
    // DOS standard output ends its lines with CR LF; standard error ends them with LF.
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        if (!(text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')) out.push_back(text[i]);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere else to tell it
        done += static_cast<std::size_t>(n);
    }
}

bool ErrorConsole::read_line(char* buffer, std::size_t limit) {
    (void)limit;
    buffer[0] = '\0';
    return false;
}

int NoScreenVideo::read_key() { return esc_scan_code; }

}  // namespace velk
