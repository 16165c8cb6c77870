// The text of the listing: the five header lines, one line per entry and the end with the
// summary. Shared by the p and u keys; write_listing chooses where it goes and when a printed
// page breaks.
#pragma once

#include <cstddef>

#include "state/program.h"

namespace velk {

// Room for one formatted entry line; the widest entry needs fewer than 100 characters.
inline constexpr std::size_t listing_line_room = 128;

// The entry's listing line, without its line end, lower-cased when lower_case is set.
void format_listing_line(const Program& p, const FileEntry& entry, char* line, std::size_t room);

// The blank line, the extra one that ends a nearly full printed page, the three summary
// lines, and the form feed that ejects the last printed page.
void write_listing_end(Program& p, TextHandle file, int line_count);

}  // namespace velk
