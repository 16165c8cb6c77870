// The host DOS's life cycle and its standard streams through the console.
#include "platform/host/host_dos.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/host_internal.h"

namespace velk {

// Passes text to and from the console, records failures and closes the held directory handles at
// the end. A failing action returns through fail or fail_errno, which leave the reason in
// error_text_ for last_error_text to hand out.
HostDos::HostDos(Console& console) : console_(console), book_(std::make_unique<NameBook>()) {
    // A printer or viewer that goes away must not end the program.
    signal(SIGPIPE, SIG_IGN);
}

// A descriptor of -1 means that directory was never held; 0 is a valid one, hence the >= tests.
HostDos::~HostDos() {
    if (first_listed_.fd >= 0) ::close(first_listed_.fd);
    if (here_.fd >= 0) ::close(here_.fd);
    if (start_.fd >= 0) ::close(start_.fd);
}

int HostDos::fail(int code, const char* why) {
    error_text_ = why;
    return code;
}

// The errno value comes as an argument, so a caller can save it before a cleanup call changes it.
int HostDos::fail_errno(int code, int error) {
    switch (error) {
        case EACCES:
        case EPERM: return fail(code, "Access denied");
        case ENOSPC:
        case EDQUOT: return fail(code, "No space left on device");
        case ENAMETOOLONG: return fail(code, "Path too long");
        case EROFS: return fail(code, "Read-only file system");
        case ENOENT: return fail(code, "File not found");
        case EFBIG: return fail(code, "File too large");
        default: error_text_ = std::strerror(error); return code;
    }
}

void HostDos::write_console(std::string_view text) { write_text_stream(console_, text); }

void HostDos::write_stdout(const char* text) {
    // A string_view cannot be built from a null pointer.
    if (text != nullptr) write_console(text);
}

bool HostDos::read_stdin_line(char* buffer, std::size_t limit) {
    return console_.read_line(buffer, limit);
}

}  // namespace velk
