// Opening the drive table's FAT drives.
#include "app/drives.h"

#include <ctime>

#include "platform/dos_path.h"

namespace velk {

// Turns drive definitions into mounted FAT volumes. mount_drives walks the table and hands each
// definition to mount_drive, which opens the host device, mounts the volume on it and wraps that
// in a FatDrive given local_stamp as its time source. A failure ends the walk when its letter is
// the one named_drive_letter took from the command line; otherwise the drive and its reason are
// dropped.
FatStamp local_stamp() {
    const time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    int year = local.tm_year + 1900;
    // A FAT date keeps the year in seven bits counted from 1980, so 2107 (1980 + 127) is the last
    // that fits.
    if (year < 1980) year = 1980;
    if (year > 2107) year = 2107;
    return FatStamp{pack_time(local.tm_hour, local.tm_min, local.tm_sec),
                    pack_date(year, local.tm_mon + 1, local.tm_mday)};
}

bool mount_drive(const DriveDefinition& definition, MountedDrive& out, std::string& reason) {
    if (!definition.fault.empty()) {
        reason = definition.fault;
        return false;
    }
    std::unique_ptr<HostBlockDevice> device = HostBlockDevice::open_path(definition.file, reason);
    if (!device) return false;
    FatMountOptions options;
    options.offset = definition.offset;
    options.partition = static_cast<int>(definition.partition);
    std::unique_ptr<FatVolume> volume = FatVolume::mount(*device, options, reason);
    if (!volume) return false;
    out.letter = definition.letter;
    out.drive = std::make_unique<FatDrive>(std::move(volume), local_stamp);
    // Moving the pointer leaves the device object where it is, so the volume mounted on it above
    // stays valid.
    out.device = std::move(device);
    return true;
}

bool mount_drives(const std::vector<DriveDefinition>& table, char named_letter,
                  std::vector<MountedDrive>& drives, std::string& refusal) {
    for (const DriveDefinition& definition : table) {
        MountedDrive mounted;
        std::string reason;
        if (mount_drive(definition, mounted, reason)) {
            drives.push_back(std::move(mounted));
        } else if (definition.letter == named_letter) {
            refusal = std::string("velk: ") + definition.letter + ": (" + definition.file +
                      "): " + reason + "\n";
            return false;
        }
    }
    return true;
}

char named_drive_letter(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return 0;
    const char letter = drive_letter_of(argv[1]);
    return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

}  // namespace velk
