// One change of a FAT volume from start to end: the device's lock held throughout, the boot
// sector read again and compared with the one mounted, the entry checked against the caller's
// record, bounded writes, syncs between dependent steps, and FSInfo's free count marked
// unknown before the FAT changes and made exact after them. Internal to platform/fat/.
#pragma once

#include <cstdint>

#include "platform/fat/fat_table.h"

namespace velk {

inline constexpr const char* changed_behind_our_back = "changed since it was listed";

class ChangeSession {
public:
    ChangeSession(BlockDevice& device, const FatVolume::Geometry& geometry);
    ~ChangeSession();
    ChangeSession(const ChangeSession&) = delete;
    ChangeSession& operator=(const ChangeSession&) = delete;

    // Refuses a read-only volume, takes the lock and checks the boot sector.
    FatResult begin();
    // Reads the 32 bytes at the entry's place and checks they still hold what `entry` says.
    FatResult check_entry(const FatEntry& entry, uint8_t* bytes);
    FatResult write(uint64_t offset, const void* data, std::size_t length);
    FatResult sync();
    FatResult flush(FatTable& table);  // the pending FAT pieces to every copy, then a sync
    // FAT32: FSInfo's free count set to unknown, then synced; nothing on FAT12/16 or when the
    // FSInfo sector's signatures are wrong.
    FatResult mark_free_count_unknown();
    // FAT32: the free count counted from the FAT and a valid next-free hint, then synced.
    FatResult write_free_count(FatTable& table);

private:
    bool fsinfo_valid(uint8_t* sector);
    uint64_t fsinfo_offset() const;

    BlockDevice& device_;
    const FatVolume::Geometry& geometry_;
    bool locked_ = false;
};

FatResult fat_failure(int code, std::string reason);
// The chain has exactly the clusters that `size` bytes need and stays in the data area;
// access denied with the damage otherwise.
FatResult check_chain_length(FatTable& table, const FatVolume::Geometry& geometry, uint32_t first,
                             uint32_t size);
// Frees the chain from `first` in the pending FAT pieces (already checked to be sound).
FatResult free_chain(FatTable& table, const FatVolume::Geometry& geometry, uint32_t first);

}  // namespace velk
