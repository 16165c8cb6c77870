// The FAT drives of the drive table, each opened on its image file or block device and
// mounted for the DOS kernel. A defined drive that cannot be used is left out, as if the
// letter were not defined, except the one that the command line names: that one refuses the
// start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos_kernel.h"
#include "platform/drive_config.h"
#include "platform/fat/fat_drive.h"
#include "platform/host/host_block_device.h"

namespace velk {

struct MountedDrive {
    char letter = 0;
    std::unique_ptr<HostBlockDevice> device;
    std::unique_ptr<FatDrive> drive;  // declared after the device: destroyed before it
};

// Today's local time and date as a FAT entry stores them.
FatStamp local_stamp();

// Opens and mounts one definition: nullptr-free `out` on success, else false with the reason
// ("no such file", "not a FAT file system: bad boot sector").
bool mount_drive(const DriveDefinition& definition, MountedDrive& out, std::string& reason);

// Mounts every definition into `drives`. False when the drive `named_letter` (0 for none)
// is defined but cannot be used; `refusal` then holds the line for standard error,
// "velk: A: (PATH): REASON".
bool mount_drives(const std::vector<DriveDefinition>& table, char named_letter,
                  std::vector<MountedDrive>& drives, std::string& refusal);

// The drive letter that the command line's argument starts with ("A:\GAMES" gives 'A'), or 0.
char named_drive_letter(int argc, const char* const* argv);

}  // namespace velk
