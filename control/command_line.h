// The command line: the one argument [drive:][\path\][file[.ext]] made into the search
// pattern file_spec, and the drive that it names.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace velk {

// file_spec from the argument as typed: "\*.*" after a drive alone (C:), "*.*" after a
// trailing '\' or '/'. False, leaving file_spec empty, when the result does not fit.
bool file_spec_from_argument(char (&file_spec)[path_max], const char* argument);
// Appends `tail` to file_spec; false, changing nothing, when the result would not fit.
bool append_to_file_spec(char (&file_spec)[path_max], const char* tail);
// The drive named by a file pattern that begins with a letter and a colon (1 = A:), else 0. The
// letter is upper-cased; any other first character is passed on as it is.
int16_t drive_of_spec(const char* file_spec);
// 1 when the file pattern holds a '*' or a '?'.
int16_t spec_has_wildcard(const char* file_spec);

}  // namespace velk
