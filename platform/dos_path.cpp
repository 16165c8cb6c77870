// Parsing of DOS path text into drive, root flag and components.
#include "platform/dos_path.h"

#include "platform/dos_names.h"

namespace velk {

char drive_letter_of(std::string_view text) {
    // Whatever stands before the colon is returned, letter or not: 1:X gives '1'.
    return text.size() >= 2 && text[1] == ':' ? upper_ascii(text[0]) : '\0';
}

// The parts are views into the text, so they hold only as long as the caller's characters do.
DosPath parse_dos_path(std::string_view text) {
    DosPath path;
    path.drive = drive_letter_of(text);
    if (text.size() >= 2 && text[1] == ':') text.remove_prefix(2);
    path.absolute = !text.empty() && is_dos_separator(text[0]);
    std::size_t start = 0;
    // The index runs one past the end so that the last component is closed like the others. After
    // the drive of C:\A\\B is removed, the empty runs before A and between the doubled separators
    // are skipped, leaving A and B.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_dos_separator(text[i])) {
            if (i > start) path.parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return path;
}

SplitPath split_last_component(std::string_view text) {
    // The cut starts after the colon, so C:FOO splits into C: and FOO.
    std::size_t cut = (text.size() >= 2 && text[1] == ':') ? 2 : 0;
    for (std::size_t i = cut; i < text.size(); ++i)
        if (is_dos_separator(text[i])) cut = i + 1;
    return SplitPath{text.substr(0, cut), text.substr(cut)};
}

std::vector<std::string> apply_dots(const std::vector<std::string>& base,
                                    const std::vector<std::string_view>& parts) {
    std::vector<std::string> out = base;
    for (std::string_view part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            // Popping an empty vector is undefined, hence the test.
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.emplace_back(part);
    }
    return out;
}

std::string join_dos_path(char drive, const std::vector<std::string>& parts) {
    std::string out{drive, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '\\';
        out += parts[i];
    }
    return out;
}

}  // namespace velk
