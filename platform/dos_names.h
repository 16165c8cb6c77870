// DOS names as both DOSes read them: the characters an 8.3 name may hold, the 8.3 check,
// ASCII case conversion and the case-blind comparison of names (DOS folds only a to z).
#pragma once

#include <string>
#include <string_view>

namespace velk {

// A to Z, 0 to 9 and $ % ' - _ @ ~ ` ! ( ) { } ^ # &.
bool is_dos_name_char(unsigned char c);
// 1 to 8 valid characters, optionally a dot and 1 to 3 valid characters (upper case: check
// the upper-cased form of a name typed in any case).
bool is_valid_short_name(std::string_view name);

inline char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string upper_ascii(std::string_view text);
// The same over a NUL-terminated text, in place.
void upper_ascii_in_place(char* text);
void lower_ascii_in_place(char* text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace velk
