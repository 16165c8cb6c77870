// DOS wildcard matching: a pattern and a name each become an 8-character name field and a
// 3-character extension field, upper-cased and blank-padded; '*' fills the rest of its field
// with '?', and '?' matches any character, the padding included. And which entries a find's
// attribute mask lets through.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velk {

using FcbName = std::array<char, 11>;

// The blank-padded 8+3 form of a pattern (wildcards expanded) or of a DOS name.
FcbName fcb_form(std::string_view text);
bool has_wildcards(std::string_view text);
// True when the DOS name `name` matches the last-component pattern `pattern`.
bool dos_match(std::string_view pattern, std::string_view name);
// The same with the pattern already in its field form.
bool dos_match(const FcbName& pattern, std::string_view name);

// Whether a find with attribute mask `mask` returns an entry with attributes `attrib`: plain
// files always; an entry with any of the hidden, system, directory and volume bits only when
// every one of those bits it carries is in the mask.
bool find_mask_admits(uint8_t attrib, uint8_t mask);

}  // namespace velk
