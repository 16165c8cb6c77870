// The host DOS's life cycle and its standard streams through the console.
#include "platform/host/host_dos.h"

#include <signal.h>

#include <string>

#include "platform/host/host_internal.h"

namespace velk {

HostDos::HostDos(Console& console) : console_(console) {
    // A printer or viewer that goes away must not end the program.
    signal(SIGPIPE, SIG_IGN);
}

HostDos::~HostDos() = default;

void HostDos::write_console(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    console_.write(out.data(), out.size());
}

void HostDos::write_stdout(const char* text) {
    if (text != nullptr) write_console(text);
}

bool HostDos::read_stdin_line(char* buffer, std::size_t limit) {
    return console_.read_line(buffer, limit);
}

}  // namespace velk
