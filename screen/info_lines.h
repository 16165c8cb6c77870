// The three bottom information lines: the quick-help pages 1, 2 and 4 and the summary page 3.
#pragma once

#include "state/program.h"

namespace velk {

// Puts the fixed texts of pages 1, 2 and 4 into info_text (once, at start-up).
void set_info_texts(Program& p);
void draw_info_lines(Program& p);

}  // namespace velk
