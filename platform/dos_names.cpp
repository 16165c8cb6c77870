// The 8.3 name rules and ASCII case folding shared by the host and in-memory DOSes.
#include "platform/dos_names.h"

#include <algorithm>

namespace velk {

namespace {

constexpr std::string_view dos_punctuation = "$%'-_@~`!(){}^#&";

// Which bytes a DOS name may hold, by byte.
struct DosNameChars {
    bool valid[256] = {};
    // Lower-case letters, the blank, the dot and the bytes from 128 up keep their false, which is
    // how the short-name check comes to refuse them.
    constexpr DosNameChars() {
        for (int c = 'A'; c <= 'Z'; ++c) valid[c] = true;
        for (int c = '0'; c <= '9'; ++c) valid[c] = true;
        for (char c : dos_punctuation) valid[static_cast<unsigned char>(c)] = true;
    }
};
constexpr DosNameChars dos_name_chars;

}  // namespace

bool is_dos_name_char(unsigned char c) { return dos_name_chars.valid[c]; }

bool is_valid_short_name(std::string_view name) {
    const std::size_t dot = name.find('.');
    // Without a dot, find gives npos, the largest size, so the minimum is the whole length.
    const std::size_t base = std::min(dot, name.size());
    const std::size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    // A dot needs something on both sides: README. and .TXT both fail, while README.TXT passes
    // with 6 and 3.
    if (base == 0 || base > 8 || (dot != std::string_view::npos && (ext == 0 || ext > 3)))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dot && !is_dos_name_char(static_cast<unsigned char>(name[i])))
            return false;  // a second dot too
    return true;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper_ascii(c);
    return out;
}

void upper_ascii_in_place(char* text) {
    // Only the NUL stops the loop, so the text must have one and be writable.
    for (; *text != '\0'; ++text) *text = upper_ascii(*text);
}

void lower_ascii_in_place(char* text) {
    for (; *text != '\0'; ++text) *text = lower_ascii(*text);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Equal lengths are settled first, so the loop can index b by the length of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

}  // namespace velk
