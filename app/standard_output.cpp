// The listing's text on standard output, buffered, with the first failed write ending all
// writing.
#include "app/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/cp437.h"

namespace velk {
namespace {

// A number that the text handles of a DOS, counted from 0, never reach.
constexpr TextHandle standard_output_handle = INT_MAX;
constexpr std::size_t flush_size = 16384;

}  // namespace

TextHandle StandardOutputDos::open_standard_output() {
    open_ = true;
    return standard_output_handle;
}

void StandardOutputDos::write_text(TextHandle handle, const char* text) {
    if (handle != standard_output_handle) {
        dos_.write_text(handle, text);
        return;
    }
    if (!open_ || text == nullptr || error_ != 0) return;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code < 0x80)
            pending_.push_back(*c);
        else
            pending_ += cp437_utf8(code);
    }
    if (pending_.size() >= flush_size) flush();
}

int StandardOutputDos::close_text(TextHandle handle) {
    if (handle != standard_output_handle) return dos_.close_text(handle);
    if (!open_) return 1;
    flush();
    open_ = false;
    return error_ == 0 ? 0 : 1;
}

void StandardOutputDos::flush() {
    std::size_t done = 0;
    while (error_ == 0 && done < pending_.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            error_ = errno;
        else if (n == 0)
            error_ = EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

}  // namespace velk
