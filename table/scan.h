// The directory scan: fills the file table from find first and find next, building every
// entry's texts and the counters and totals, and ends with the listing refresh.
#pragma once

#include "state/program.h"

namespace velk {

void scan_directory(Program& p);

// The per-entry steps, on find_record and the record at index entry_count.
void reset_name_parts(Program& p);
void classify_attrib(Program& p);
void split_name(Program& p);
// Returns false when the entry is dropped (the directory ".").
bool compute_space(Program& p);
void format_time_date(Program& p);

}  // namespace velk
