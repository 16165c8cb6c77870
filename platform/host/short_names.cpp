// The DOS name rules, the short-name maker over a fresh directory, and the component lookup
// over a directory's names.
#include "platform/host/short_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/host/directory_names.h"

namespace velk {

namespace {

constexpr std::string_view dos_punctuation = "$%'-_@~`!(){}^#&";

// Which bytes a DOS name may hold, by byte.
struct DosNameChars {
    bool valid[256] = {};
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
    const std::size_t base = std::min(dot, name.size());
    const std::size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || (dot != std::string_view::npos && (ext == 0 || ext > 3)))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dot && !is_dos_name_char(static_cast<unsigned char>(name[i])))
            return false;  // a second dot too
    return true;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> make_short_names(const std::vector<std::string>& host_names) {
    DirectoryNames given;
    std::vector<DirectoryNames::Id> ids;
    given.name_all(host_names, ids);
    std::vector<std::string> result(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        if (host_names[i] == "." || host_names[i] == "..")
            result[i] = host_names[i];
        else if (ids[i] != DirectoryNames::none)
            result[i] = given.dos(ids[i]);
    }
    return result;
}

std::size_t find_component(std::string_view component, const std::vector<std::string>& host_names,
                           const std::vector<std::string>& dos_names,
                           const std::vector<bool>& skip) {
    auto counts = [&](std::size_t i) { return skip.empty() || !skip[i]; };
    for (std::size_t i = 0; i < host_names.size(); ++i)
        if (counts(i) && host_names[i] == component) return i;
    std::size_t best = no_component;
    for (std::size_t i = 0; i < host_names.size(); ++i)
        if (counts(i) && equal_ignoring_case(host_names[i], component) &&
            (best == no_component || host_names[i] < host_names[best]))
            best = i;
    if (best != no_component) return best;
    for (std::size_t i = 0; i < dos_names.size(); ++i)
        if (counts(i) && !dos_names[i].empty() && equal_ignoring_case(dos_names[i], component))
            return i;
    return no_component;
}

}  // namespace velk
