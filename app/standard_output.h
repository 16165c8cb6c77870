// The host DOS of a run that writes its listing to standard output: besides the host's own
// text files, one text handle on file descriptor 1, written in the form a Linux pipe or
// terminal expects: LF line ends and the code page 437 characters from 80h up in UTF-8.
#pragma once

#include <string>

#include "platform/host/host_dos.h"

namespace velk {

class StandardOutputDos : public HostDos {
public:
    using HostDos::HostDos;

    // The handle on standard output, for write_text and close_text.
    TextHandle open_standard_output();
    void write_text(TextHandle handle, const char* text) override;
    // Standard output: 0 when every byte went out, else 1 and nothing more is written.
    int close_text(TextHandle handle) override;

    // Why standard output failed (an errno value), 0 while it has not; EPIPE when its
    // reader went away.
    int output_error() const { return error_; }

private:
    void flush();

    bool open_ = false;
    int error_ = 0;
    std::string pending_;
};

}  // namespace velk
