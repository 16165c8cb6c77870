// What the host tells about one entry, and the rule by which it shows a Linux name: as the
// terminal shows text in the user's locale, in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace velk {

// The bytes of a host name as text that no byte of it can act on a terminal with: every
// character that the calling thread's locale (LC_CTYPE; entry_info makes it the user's)
// holds printable as itself, in UTF-8, blanks included;
// each control byte and each byte of an invalid or incomplete sequence as a backslash and
// three octal digits (ESC as \033).
std::string shown_host_text(std::string_view bytes);

// The permissions of a mode as ls -l shows them, the type letter first ("-rw-r--r--").
std::string mode_text(unsigned mode);

}  // namespace velk
