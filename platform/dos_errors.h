// The DOS error codes that the DOS services return (0 is success). The program itself only
// tells success from failure; the codes say which failure, as DOS numbers them.
#pragma once

namespace velk {

// A failure without a code of its own: a result that does not fit its buffer, a text file
// that could not be written.
inline constexpr int dos_failed = 1;
inline constexpr int dos_file_not_found = 2;
inline constexpr int dos_path_not_found = 3;
inline constexpr int dos_access_denied = 5;
inline constexpr int dos_invalid_drive = 15;
inline constexpr int dos_no_more_files = 18;

}  // namespace velk
