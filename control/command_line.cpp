// Turning the argument into file_spec, within its fixed buffer: a file pattern that would not
// fit is refused whole rather than cut, since a cut pattern can name other files.
#include "control/command_line.h"

#include <cstring>

#include "platform/dos_path.h"

namespace velk {

bool append_to_file_spec(char (&file_spec)[path_max], const char* tail) {
    const std::size_t used = std::strlen(file_spec);
    const std::size_t extra = std::strlen(tail);
    if (used + extra + 1 > path_max) return false;
    std::memcpy(file_spec + used, tail, extra + 1);
    return true;
}

bool file_spec_from_argument(char (&file_spec)[path_max], const char* argument) {
    file_spec[0] = '\0';
    const std::size_t length = std::strlen(argument);
    if (length + 1 > path_max) return false;
    std::memcpy(file_spec, argument, length + 1);
    if (length == 0) return true;
    const char last = argument[length - 1];
    bool fits = true;
    if (last == ':')
        fits = append_to_file_spec(file_spec, "\\*.*");
    else if (last == '\\' || last == '/')
        fits = append_to_file_spec(file_spec, "*.*");
    if (!fits) file_spec[0] = '\0';
    return fits;
}

int16_t drive_of_spec(const char* file_spec) {
    const char letter = drive_letter_of(file_spec);
    if (letter == '\0') return 0;
    return static_cast<int16_t>(static_cast<unsigned char>(letter) - 64);
}

int16_t spec_has_wildcard(const char* file_spec) {
    return std::strpbrk(file_spec, "*?") != nullptr ? 1 : 0;
}

}  // namespace velk
