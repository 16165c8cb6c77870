// DOS path text as the services take it: an optional drive letter and colon, components
// separated by '\' or '/', a leading separator for a path from the root. Pure parsing, so the
// rules can be tested without a disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk {

struct DosPath {
    char drive = 0;                       // upper-case drive letter, 0 when the path names none
    bool absolute = false;                // begins (after the drive) with a separator
    std::vector<std::string_view> parts;  // the non-empty components, '.' and '..' included
};

inline bool is_dos_separator(char c) { return c == '\\' || c == '/'; }

// The drive that a path or pattern names before its colon, upper-cased ("c:*.*" gives 'C');
// 0 when it names none.
char drive_letter_of(std::string_view text);

DosPath parse_dos_path(std::string_view text);

// The path without its last component (the directory part, drive and final separator kept)
// and that last component: "C:\DOS\*.*" gives "C:\DOS\" and "*.*"; "C:" gives "C:" and "".
struct SplitPath {
    std::string_view directory;
    std::string_view last;
};
SplitPath split_last_component(std::string_view text);

// Applies '.' and '..' to a list of components ('..' of the root is the root).
std::vector<std::string> apply_dots(const std::vector<std::string>& base,
                                    const std::vector<std::string_view>& parts);

// "C:\" followed by the components joined by backslashes.
std::string join_dos_path(char drive, const std::vector<std::string>& parts);

}  // namespace velk
