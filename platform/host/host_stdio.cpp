// Plain writes to the host's standard output and error, outside the DOS seam's text stream.
#include "platform/host/host_stdio.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace velk {

namespace {

bool write_whole(int fd, const char* text) {
    // A reader that has gone away (velk --help | head -1) ends the write, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool write_host_stdout(const char* text) { return write_whole(STDOUT_FILENO, text); }

bool write_host_stderr(const char* text) { return write_whole(STDERR_FILENO, text); }

}  // namespace velk
