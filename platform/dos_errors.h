// The DOS error codes in words, and the reason of a failure as the user is told it: the
// implementation's own words where it has them, else the words of the DOS error code.
#pragma once

#include <cstddef>

#include "platform/dos.h"

namespace velk {

// The words of a DOS error code ("Access denied" for 5); "DOS error N" for a code DOS never
// gives.
const char* dos_error_text(int code, char* room, std::size_t capacity);

// Why the call that returned `code` failed: last_error_text() when the implementation said
// more, else the code in words. Into `out` of `capacity` bytes, printable ASCII only (any other
// byte as '?'), so that it can go on the text screen as it is.
void failure_reason(const Dos& dos, int code, char* out, std::size_t capacity);

}  // namespace velk
