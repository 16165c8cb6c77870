// The file actions on the highlighted entry: change directory, mark for deletion, toggle
// read-only, the two viewers; the deletion question and the deletion pass.
#pragma once

#include "control/program.h"

namespace velk {

// Sets entry_path to the full path of entry `index`; false when it does not fit.
bool entry_full_path(Program& p, int index);
void parent_of_path(Program& p);
void confirm_delete(Program& p);
void delete_marked(Program& p);

void change_to_entry(Program& p);   // Enter
void toggle_mark(Program& p);       // Del
void toggle_read_only(Program& p);  // = and +
void view_entry(Program& p, int with_list);  // v (0) and l (1)

}  // namespace velk
