// Reading the settings file: the eight integers as the scanf pattern of the settings reads
// them into 16-bit ints, with whatever could be read taking effect. The file is the one in
// the current directory, or where there is none, the user's own.
#include "control/settings.h"

#include <cstdint>

#include "control/startup.h"
#include "platform/screen.h"

namespace velk {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Room for any sensible settings file; a longer one is read as far as it fits.
constexpr std::size_t settings_room = 4096;

}  // namespace

int parse_settings(ControlState& c, const char* text, std::size_t length, bool cut) {
    int16_t* const targets[8] = {&c.colour_normal, &c.colour_new,   &c.colour_frame,
                                 &c.date_style,    &c.fixed_rows,   &c.sort_mode,
                                 &c.colour_marked, &c.colour_cursor};
    std::size_t at = 0;
    int read = 0;
    for (int16_t* target : targets) {
        while (at < length && is_blank(text[at])) ++at;
        std::size_t digits = at;
        const bool negative = digits < length && text[digits] == '-';
        if (digits < length && (text[digits] == '-' || text[digits] == '+')) ++digits;
        if (digits >= length || !is_digit(text[digits])) break;
        // The value is kept to 16 bits as it is built, as in a 16-bit int.
        uint16_t value = 0;
        while (digits < length && is_digit(text[digits])) {
            value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[digits] - '0'));
            ++digits;
        }
        if (cut && digits >= length) break;
        if (negative) value = static_cast<uint16_t>(0u - value);
        *target = static_cast<int16_t>(value);
        at = digits;
        ++read;
    }
    return read;
}

// The settings file in the current directory when it has an entry of that name (even an
// empty one, which keeps the defaults), else the one in the user's configuration directory.
const char* settings_file_to_read(Program& p) {
    uint16_t attributes = 0;
    const char* user_file = p.control.user_settings_file;
    if (p.platform.dos.get_attributes(settings_file_name, attributes) == 0 || user_file[0] == '\0')
        return settings_file_name;
    return user_file;
}

void read_settings(Program& p) {
    const char* name = settings_file_to_read(p);
    if (file_length_of(p.platform, name) == 0) return;
    char text[settings_room];
    const long got = p.platform.dos.read_text_file(name, text, sizeof text);
    if (got < 0) return;
    const auto length = static_cast<std::size_t>(got);
    parse_settings(p.control, text, length, length >= sizeof text - 1);
}

}  // namespace velk
