// The two help pages that F1 shows, turned with PgDn and PgUp.
#pragma once

#include "state/program.h"

namespace velk {

void help_page1(Program& p);
void help_page2(Program& p);

}  // namespace velk
