// DOS wildcard matching over the 8+3 field form.
#include "platform/dos_match.h"

#include "platform/dos.h"
#include "platform/dos_names.h"

namespace velk {
namespace {

// Fills one field from `part`: '*' turns the rest into '?', and stops the field.
void fill_field(std::string_view part, char* field, std::size_t width) {
    std::size_t out = 0;
    for (char c : part) {
        if (out == width) break;
        // Whatever follows the star in this field is dropped: in the name field, A*B becomes A and
        // seven question marks.
        if (c == '*') {
            while (out < width) field[out++] = '?';
            break;
        }
        field[out++] = upper_ascii(c);
    }
}

}  // namespace

FcbName fcb_form(std::string_view text) {
    FcbName fcb;
    fcb.fill(' ');
    // The dot entries are written out directly, since splitting '.' at its first dot would leave
    // eleven blanks.
    if (text == "." || text == "..") {
        for (std::size_t i = 0; i < text.size(); ++i) fcb[i] = '.';
        return fcb;
    }
    // The first dot splits the fields. With no dot the extension stays blank, so * alone matches
    // only names without an extension, while *.* matches every name.
    const std::size_t dot = text.find('.');
    fill_field(text.substr(0, dot), fcb.data(), 8);
    if (dot != std::string_view::npos) fill_field(text.substr(dot + 1), fcb.data() + 8, 3);
    return fcb;
}

bool has_wildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool dos_match(std::string_view pattern, std::string_view name) {
    return dos_match(fcb_form(pattern), name);
}

bool dos_match(const FcbName& p, std::string_view name) {
    const FcbName n = fcb_form(name);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

bool find_mask_admits(uint8_t attrib, uint8_t mask) {
    constexpr uint8_t special = attr_hidden | attr_system | attr_directory | attr_volume;
    // A hidden directory, searched for with the directory bit alone in the mask, keeps its hidden
    // bit here and is refused.
    return (attrib & special & ~mask) == 0;
}

}  // namespace velk
