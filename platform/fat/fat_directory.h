// The slots of one directory and what they hold: the fixed root of FAT12 and FAT16, or the
// clusters of a chain (a subdirectory, the FAT32 root) walked with a bound and a loop check;
// the 32-byte entries decoded as DOS reports them, long names gathered from the slots before
// their short entry. Internal to platform/fat/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fat/fat_table.h"

namespace velk {

inline constexpr uint8_t dir_end_mark = 0x00;
inline constexpr uint8_t dir_deleted_mark = 0xE5;
inline constexpr uint8_t dir_e5_stand_in = 0x05;
inline constexpr uint8_t long_name_attributes = 0x0F;
inline constexpr uint8_t long_name_attribute_mask = 0x3F;
// A directory holds at most this many slots.
inline constexpr uint32_t directory_slot_limit = 65536;

class DirectorySlots {
public:
    // Lays out directory `directory` (0 the root); a damaged chain keeps the clusters before
    // the damage and says why in damage().
    DirectorySlots(BlockDevice& device, const FatVolume::Geometry& geometry, FatTable& table,
                   uint32_t directory);

    uint32_t slot_count() const { return slot_count_; }
    uint64_t slot_offset(uint32_t slot) const;
    const std::string& damage() const { return damage_; }
    const std::vector<uint32_t>& clusters() const { return clusters_; }

    // Calls visit(slot, its 32 bytes) for each slot in order until it returns false; reads a
    // cluster (or a sector of the fixed root) at a time. False when a read failed, with the
    // reason in damage().
    bool for_each(const std::function<bool(uint32_t, const uint8_t*)>& visit);

private:
    BlockDevice& device_;
    const FatVolume::Geometry& geometry_;
    std::vector<uint32_t> clusters_;
    uint32_t slot_count_ = 0;
    std::string damage_;
};

// Gathers the long name from the slots before a short entry, and the entries of a listing.
class EntryDecoder {
public:
    explicit EntryDecoder(const FatVolume::Geometry& geometry) : geometry_(geometry) {}
    // Takes the next slot; true when it is a short entry, then decoded into `entry`. False at
    // a deleted or long-name slot. The end mark is the caller's to see first.
    bool take(uint32_t slot, const uint8_t* bytes, FatEntry& entry);

private:
    void forget() { expected_ = 0; }
    const FatVolume::Geometry& geometry_;
    int expected_ = 0;  // ordinal the next long-name slot must have; 0 when no run is open
    int count_ = 0;
    uint8_t checksum_ = 0;
    uint32_t first_slot_ = 0;
    std::u16string parts_[20];
};

bool is_long_name_slot(const uint8_t* bytes);
// The checksum that long-name slots carry of their short entry's 11 bytes.
uint8_t short_name_checksum(const uint8_t* raw);
// NAME.EXT as DOS shows the 11 stored bytes.
std::string short_name_text(const uint8_t* raw);
// The first cluster stored in an entry (the high word only on FAT32).
uint32_t entry_first_cluster(const FatVolume::Geometry& geometry, const uint8_t* bytes);
// The short entry decoded, without a long name.
void decode_short_entry(const FatVolume::Geometry& geometry, const uint8_t* bytes, FatEntry& entry);

}  // namespace velk
