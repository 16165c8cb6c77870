// Sorting the file table in place by name, size, extension, age, attribute or efficiency,
// forwards or reversed, with the exact order of the exchange procedure.
#pragma once

#include "state/program.h"

namespace velk {

void sort_by_name(Program& p);
void sort_by_size(Program& p);
void sort_by_ext(Program& p);
void sort_by_age(Program& p);
void sort_by_attrib(Program& p);
void sort_by_efficiency(Program& p);
// Sorts by the current sort_mode, forwards or reversed; true when the mode names a sort.
// sort_mode_none and unknown values leave the order (and give false).
bool apply_sort(Program& p);

}  // namespace velk
