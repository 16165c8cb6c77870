// The console: where DOS standard output goes and where typed lines come from. The screen
// seam provides the real one (the BIOS teletype into the video memory, line input with echo);
// the DOS seam writes to it and reads from it, and tests give it a recording console.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velk {

// Where console output goes and where typed lines come from. The screen seam provides the
// real one (teletype into the video memory, line input with echo); tests record.
class Console {
public:
    virtual ~Console() = default;
    // Writes bytes as they are; the caller has already turned line ends into CR LF.
    virtual void write(const char* text, std::size_t length) = 0;
    // Reads one line of at most `limit` characters into `buffer` (limit + 1 bytes), without
    // its line end. False when nothing could be read or the line was refused (too long).
    virtual bool read_line(char* buffer, std::size_t limit) = 0;
    // Hands the terminal to another program before it runs, and takes it back afterwards.
    virtual void release_terminal() {}
    virtual void reclaim_terminal() {}
};

// Writes text to the console as DOS standard output writes it, a text stream: every line end
// goes out as CR LF.
inline void write_text_stream(Console& console, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    console.write(out.data(), out.size());
}

}  // namespace velk
