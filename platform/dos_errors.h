// The DOS error codes that the DOS services return (0 is success), and the reason of a failure
// as the user is told it: the implementation's own words where it has them, else the words of
// the DOS error code. The program itself tells success from failure; the codes say which
// failure, as DOS numbers them.
#pragma once

#include <cstddef>

#include "platform/dos.h"

namespace velk {

// A failure without a code of its own: a result that does not fit its buffer, a text file
// that could not be written.
inline constexpr int dos_failed = 1;
inline constexpr int dos_file_not_found = 2;
inline constexpr int dos_path_not_found = 3;
inline constexpr int dos_access_denied = 5;
inline constexpr int dos_invalid_handle = 6;
inline constexpr int dos_invalid_drive = 15;
inline constexpr int dos_no_more_files = 18;
inline constexpr int dos_write_protected = 19;

// The words of a DOS error code ("Access denied" for 5); "DOS error N" (into `room`) for a
// code DOS never gives.
const char* dos_error_text(int code, char* room, std::size_t capacity);

// Why the call that returned `code` failed: last_error_text() when the implementation said
// more, else the code in words. Into `out` of `capacity` bytes, printable ASCII only (any other
// byte as '?'), so that it can go on the text screen as it is.
void failure_reason(const Dos& dos, int code, char* out, std::size_t capacity);

}  // namespace velk
