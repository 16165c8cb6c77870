// Telling the user that a file action on the highlighted entry could not be carried out (the
// entry changed since it was listed, a permission, a path that does not fit): a failure box
// with the reason, then the screen repaired as after the help in active mode, with the
// highlight back on the same entry. Keys that the actions' own conditions ignore stay silent.
#pragma once

#include <cstddef>

#include "state/program.h"

namespace velk {

// The reason told for a full path that would not fit its buffer.
extern const char path_does_not_fit[];

// The entry's name as the list shows it, blanks trimmed ("README.TXT", "SUB"); 13 bytes.
void entry_shown_name(const FileEntry& entry, char (&out)[13]);

// `action` and the highlighted entry's name make the headline ("Cannot change to SUB").
// tell_refused takes the reason from the DOS seam for the failed call's `code`.
void tell_refused(Program& p, const char* action, int code);
void tell_refused_because(Program& p, const char* action, const char* reason);

// The repair after a box in active mode: rows 0 to 2 and the title, the page, the bottom
// lines when `with_info_lines`, and the highlight put back on the same entry.
void repair_after_box(Program& p, bool with_info_lines);

}  // namespace velk
