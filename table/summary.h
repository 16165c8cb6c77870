// The disk figures of the listed drive and the three summary lines of a listing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/program.h"

namespace velk {

void read_disk_space(Program& p);
// Writes `value` with thousands separators into number_text.
void format_thousands(Program& p, uint64_t value);
void build_summary(Program& p);

// A size, slack or total as the 9-character right-aligned text of the table: "%8llu" below
// 1,000,000,000, else whole KiB rounded up with K, or whole MiB with M where that is too long.
void format_size_text(uint64_t value, char* out, std::size_t capacity);

}  // namespace velk
