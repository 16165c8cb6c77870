// The listing writer: the whole table as a text listing to a file, to the printer, or to
// velkuser.fil for the user's velkuser.bat.
#pragma once

#include "state/program.h"

namespace velk {

// What a listing is written for: printing (p key: a typed name or the printer) or the user
// command (u key: velkuser.fil, then velkuser.bat).
enum class ListingPurpose { print, user_command };

void write_listing(Program& p, ListingPurpose purpose);
// The whole listing, header to summary, into a text file already open; with page breaks
// while print_to_printer is set. The caller closes it.
void write_listing_text(Program& p, TextHandle file);
void write_listing_header(Program& p, TextHandle file);

}  // namespace velk
