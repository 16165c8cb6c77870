// The console over the terminal: what DOS standard output writes and where a typed line comes
// from. Output goes to standard output as it is until the program first draws, and into the
// video memory like the BIOS teletype afterwards (unless standard output is not a terminal);
// a line is typed with echo into the video memory, or read from redirected standard input.
#pragma once

#include "platform/console.h"

namespace velk {

class TerminalVideo;

class TerminalConsole : public Console {
public:
    explicit TerminalConsole(TerminalVideo& video);
    void write(const char* text, std::size_t length) override;
    bool read_line(char* buffer, std::size_t limit) override;
    void release_terminal() override;
    void reclaim_terminal() override;

    // Found at start; tests set them to take either path.
    bool stdout_is_terminal = false;
    bool stdin_is_terminal = false;

private:
    bool type_line(char* buffer, std::size_t limit);
    TerminalVideo& video_;
};

}  // namespace velk
