// The one program state: every subsystem's program-wide variables and the platform seams.
// main owns the real one; every test builds a fresh one over the in-memory platform.
#pragma once

#include "listing/listing_state.h"
#include "platform/platform.h"
#include "platform/program_exit.h"
#include "screen/screen_state.h"
#include "state/control_state.h"
#include "table/file_entry.h"

namespace velk {

struct Program {
    Platform platform;
    ControlState control;
    TableState table;
    ScreenState screen;
    ListingState listing;

    Program(Video& video, Dos& dos) : platform(video, dos) {}
};

// Entries on a full page: two list columns of last_row - 5 rows each.
inline int page_size(const Program& p) { return 2 * (p.control.last_row - 5); }

}  // namespace velk
