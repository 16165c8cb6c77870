// The file actions on the highlighted entry: change directory, mark for deletion, toggle
// read-only, the two viewers; the deletion question and the deletion pass.
#pragma once

#include "state/program.h"

namespace velk {

// Sets entry_path to the full path of entry `index`; false when it does not fit.
bool entry_full_path(Program& p, int index);
void parent_of_path(Program& p);
void confirm_delete(Program& p);
// Writes "cd " and `dir` into `out` (path_max bytes); a drive alone names its root (C: gives
// cd C:\), so that the command changes to it. False when the line does not fit.
bool make_cd_command(const char* dir, char* out);
void delete_marked(Program& p);

void change_to_entry(Program& p);   // Enter
void toggle_mark(Program& p);       // Del
void toggle_read_only(Program& p);  // = and +
// The program that shows a file: the viewer (v key, "oclo") or the lister (l key, "list").
enum class Viewer { oclo, list };
void view_entry(Program& p, Viewer viewer);  // v and l

}  // namespace velk
