// The settings file velk9cfg.sav: eight decimal integers, read once at start-up into the
// eight settings, never written. It is read from the current directory, or, when that has no
// entry of the name, from the user's configuration directory (user_settings_file).
#pragma once

#include <cstddef>

#include "state/control_state.h"

namespace velk {

inline constexpr const char* settings_file_name = "velk9cfg.sav";

// Reads up to eight integers from `text` (`length` bytes) into the settings, in their order,
// the way "%d %d %d %d %d %d %d %d" reads them: each optionally signed, separated by any
// white space, stopping at the first item that is not an integer. Settings not reached keep
// their values. When `cut` is set the text may have been cut off after its last byte, so a
// number that runs up to the end is not taken. Returns the number of settings read.
int parse_settings(ControlState& c, const char* text, std::size_t length, bool cut);

}  // namespace velk
