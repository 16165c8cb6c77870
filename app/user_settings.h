// Where the user keeps the settings file: $XDG_CONFIG_HOME/velk/velk9cfg.sav, or
// ~/.config/velk/velk9cfg.sav, handed to the program as a DOS path on drive C:.
#pragma once

#include <string>

#include "state/control_state.h"

namespace velk {

// The DOS path ("C:" and the Linux path, whose slashes DOS paths take) of the settings file in
// the directory velk of the user's configuration directory: XDG_CONFIG_HOME when it is an
// absolute path, else HOME's .config. Empty when neither is given, when that directory does
// not exist, or when its real path could not be read back as the same DOS path (a backslash
// in it, or too long for a DOS path).
std::string user_settings_dos_path(const char* xdg_config_home, const char* home);

// Gives start-up that path, from this process's environment.
void give_user_settings_file(ControlState& c);

}  // namespace velk
