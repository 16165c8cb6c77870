// Feeds arbitrary host names to the rule that shows them as text, and arbitrary text to the
// terminal's text boxes. No byte of the shown text may act on a terminal (no control byte,
// valid UTF-8 only), an 8-bit terminal gets nothing from 80h up, and a text fitted to its
// rows gives exactly those rows, none wider than asked.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/host_entry_info.h"
#include "platform/terminal/text_box.h"

namespace {

bool no_control_bytes(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// True when every glyph of the text is a character (nothing stood for by '?').
bool all_characters(std::string_view text) {
    for (const velk::Glyph& g : velk::terminal_glyphs(text, true))
        if (g.bytes == "?") return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (!utf8) std::abort();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string shown = velk::shown_host_text(bytes);
    if (!no_control_bytes(shown)) std::abort();
    // Only a name that held a '?' may show one; everything shown is a character.
    if (bytes.find('?') == std::string_view::npos && !all_characters(shown)) std::abort();

    for (bool utf8_terminal : {true, false}) {
        const auto glyphs = velk::terminal_glyphs(bytes, utf8_terminal);
        for (const velk::Glyph& g : glyphs) {
            if (g.width < 1 || g.width > 2 || !no_control_bytes(g.bytes)) std::abort();
            if (!utf8_terminal)
                for (unsigned char c : g.bytes)
                    if (c >= 0x80) std::abort();
        }
        const int width = size > 0 ? 1 + data[0] % 60 : 10;
        const int rows = size > 1 ? 1 + data[1] % 3 : 1;
        const auto fitted = velk::fit_rows(glyphs, width, rows);
        if (static_cast<int>(fitted.size()) != rows) std::abort();
        for (const std::string& row : fitted) {
            int columns = 0;
            for (const velk::Glyph& g : velk::terminal_glyphs(row, utf8_terminal))
                columns += g.width;
            if (columns != width) std::abort();
        }
    }
    return 0;
}
