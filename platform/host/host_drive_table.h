// The drive table as the mtools configuration files on this system define it: the system
// file /etc/mtools.conf, then ~/.mtoolsrc, then the file that $MTOOLSRC names, read once at
// start-up. A file that does not exist or cannot be read defines nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/drive_config.h"

namespace velk {

// The configuration files in the order they are read.
std::vector<std::string> drive_config_files();

// The definitions of every letter, later files replacing earlier ones, with '~' at the start
// of a drive's file made the home directory.
std::vector<DriveDefinition> read_drive_table();

}  // namespace velk
