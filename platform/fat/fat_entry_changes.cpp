// Deleting a file and setting its attributes. A delete marks the long-name slots of the entry
// deleted first, then the short entry, then frees the chain in every FAT copy and last brings
// FSInfo up to date, each step synced before the next: a crash leaves at most lost clusters.
#include <vector>

#include "platform/dos.h"
#include "platform/fat/fat_change.h"
#include "platform/fat/fat_directory.h"

namespace velk {
namespace {

constexpr uint8_t long_name_last_flag = 0x40;
constexpr uint8_t long_name_ordinal_mask = 0x1F;
constexpr uint32_t long_name_most_slots = 20;
constexpr uint32_t attribute_offset = 11;
constexpr uint8_t attributes_fixed = attr_directory | attr_volume;
constexpr uint8_t attributes_settable = attr_read_only | attr_hidden | attr_system | attr_archive;

// The offsets of the long-name slots that belong to the short entry at `slot` (their
// ordinals count up from 1 going back, the last flagged, every checksum the entry's).
bool long_name_offsets(DirectorySlots& slots, BlockDevice& device,
                       const FatVolume::Geometry& geometry, uint32_t slot,
                       const uint8_t* short_entry, std::vector<uint64_t>& offsets) {
    uint8_t checksum = short_name_checksum(short_entry);
    for (uint32_t ordinal = 1; ordinal <= long_name_most_slots && ordinal <= slot; ++ordinal) {
        uint64_t at = slots.slot_offset(slot - ordinal);
        uint8_t bytes[fat_dir_entry_bytes];
        if (!read_bytes(device, geometry, at, bytes, sizeof bytes)) return false;
        if (bytes[0] == dir_deleted_mark || !is_long_name_slot(bytes) || bytes[13] != checksum ||
            (bytes[0] & long_name_ordinal_mask) != ordinal)
            break;
        offsets.push_back(at);
        if (bytes[0] & long_name_last_flag) return true;
    }
    offsets.clear();  // no complete run: the slots before belong to no one
    return true;
}

}  // namespace

FatResult check_chain_length(FatTable& table, const FatVolume::Geometry& geometry, uint32_t first,
                             uint32_t size) {
    uint64_t needed = (uint64_t{size} + geometry.cluster_bytes() - 1) / geometry.cluster_bytes();
    if (needed == 0) {
        if (first == 0) return {};
        return fat_failure(fat_error_access_denied, "damaged: an empty file with clusters");
    }
    uint64_t count = 0;
    ChainEnd end = table.walk(
        first, needed, [](uint32_t) { return true; }, count);
    if (end == ChainEnd::unreadable) return fat_failure(fat_error_read_fault, chain_damage(end));
    if (end != ChainEnd::complete) return fat_failure(fat_error_access_denied, chain_damage(end));
    if (count != needed)
        return fat_failure(fat_error_access_denied,
                           "damaged: the file's chain is shorter than its size");
    return {};
}

FatResult free_chain(FatTable& table, const FatVolume::Geometry& geometry, uint32_t first) {
    uint64_t count = 0;
    bool ok = true;
    ChainEnd end = table.walk(
        first, geometry.cluster_count,
        [&](uint32_t cluster) {
            ok = table.set(cluster, 0);
            return ok;
        },
        count);
    if (!ok || (end != ChainEnd::complete))
        return fat_failure(fat_error_general_failure, "the FAT cannot be changed");
    return {};
}

FatResult FatVolume::delete_file(FatEntry& entry) {
    ChangeSession session(device_, *geometry_);
    FatResult result = session.begin();
    if (!result.ok()) return result;
    uint8_t stored[fat_dir_entry_bytes];
    if (!(result = session.check_entry(entry, stored)).ok()) return result;
    if (entry.attributes & attr_volume)
        return fat_failure(fat_error_access_denied, "the volume label");
    if (entry.attributes & attr_directory)
        return fat_failure(fat_error_access_denied, "a directory");
    if (entry.attributes & attr_read_only) return fat_failure(fat_error_access_denied, "read only");
    FatTable table(device_, *geometry_);
    if (!(result = check_chain_length(table, *geometry_, entry.first_cluster, entry.size)).ok())
        return result;
    DirectorySlots slots(device_, *geometry_, table, entry.place.directory);
    if (entry.place.slot >= slots.slot_count() ||
        slots.slot_offset(entry.place.slot) != entry.place.offset)
        return fat_failure(fat_error_access_denied, changed_behind_our_back);
    std::vector<uint64_t> long_slots;
    if (!long_name_offsets(slots, device_, *geometry_, entry.place.slot, stored, long_slots))
        return fat_failure(fat_error_read_fault, "the directory cannot be read");

    // FSInfo's count goes unknown first, so that a crash before the chain is freed leaves it
    // no figure that counts the lost clusters as used.
    if (entry.first_cluster != 0 && !(result = session.mark_free_count_unknown()).ok())
        return result;
    const uint8_t deleted = dir_deleted_mark;
    for (uint64_t at : long_slots)
        if (!(result = session.write(at, &deleted, 1)).ok()) return result;
    if (!long_slots.empty() && !(result = session.sync()).ok()) return result;
    if (!(result = session.write(entry.place.offset, &deleted, 1)).ok()) return result;
    if (!(result = session.sync()).ok()) return result;
    entry.raw_name[0] = dir_deleted_mark;
    if (entry.first_cluster != 0) {
        if (!(result = free_chain(table, *geometry_, entry.first_cluster)).ok()) return result;
        if (!(result = session.flush(table)).ok()) return result;
        if (!(result = session.write_free_count(table)).ok()) return result;
    }
    return {};
}

FatResult FatVolume::set_attributes(FatEntry& entry, uint8_t attributes) {
    if (((attributes ^ entry.attributes) & attributes_fixed) != 0 ||
        (entry.attributes & attr_volume))
        return fat_failure(fat_error_access_denied, "access denied");
    ChangeSession session(device_, *geometry_);
    FatResult result = session.begin();
    if (!result.ok()) return result;
    uint8_t stored[fat_dir_entry_bytes];
    if (!(result = session.check_entry(entry, stored)).ok()) return result;
    uint8_t byte = static_cast<uint8_t>((stored[attribute_offset] & ~attributes_settable) |
                                        (attributes & attributes_settable));
    if (!(result = session.write(entry.place.offset + attribute_offset, &byte, 1)).ok())
        return result;
    if (!(result = session.sync()).ok()) return result;
    entry.attributes = byte;
    return {};
}

}  // namespace velk
