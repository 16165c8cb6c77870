// The frame of every change: lock, boot-sector check, entry check, bounded writes and syncs,
// and FSInfo's free count kept honest around the FAT changes.
#include "platform/fat/fat_change.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fat/fat_directory.h"

namespace velk {
namespace {

constexpr uint32_t fsinfo_lead_signature = 0x41615252;
constexpr uint32_t fsinfo_struct_signature = 0x61417272;
constexpr uint32_t fsinfo_trail_signature = 0xAA550000;
// Byte offsets within the FSInfo sector. The next-free hint sits directly after the free count, so
// write_free_count can store both with a single eight-byte write.
constexpr uint32_t fsinfo_lead_at = 0, fsinfo_struct_at = 484, fsinfo_free_at = 488,
                   fsinfo_next_at = 492, fsinfo_trail_at = 508;
constexpr uint32_t fsinfo_unknown = 0xFFFFFFFF;

}  // namespace

FatResult fat_failure(int code, std::string reason) { return FatResult{code, std::move(reason)}; }

ChangeSession::ChangeSession(BlockDevice& device, const FatVolume::Geometry& geometry)
    : device_(device), geometry_(geometry) {}

// Unlocks only if begin() got the lock. This also covers a begin() that failed after locking, so
// its early returns need no unlock of their own.
ChangeSession::~ChangeSession() {
    if (locked_) device_.unlock();
}

FatResult ChangeSession::begin() {
    std::string why;
    if (!device_.writable(why)) return fat_failure(fat_error_access_denied, why);
    if (!geometry_.mirrored)
        return fat_failure(fat_error_access_denied, "one active FAT (mirroring off)");
    DeviceError error;
    if (!device_.lock(error)) return fat_failure(fat_error_access_denied, error.reason);
    locked_ = true;
    // The boot sector is compared only once the lock is held; a comparison made earlier could be
    // out of date by the time of the first write.
    std::vector<uint8_t> boot(geometry_.boot_sector.size());
    if (!read_bytes(device_, geometry_, geometry_.base, boot.data(), boot.size()))
        return fat_failure(fat_error_read_fault, "the boot sector cannot be read");
    if (boot != geometry_.boot_sector)
        return fat_failure(fat_error_access_denied, changed_behind_our_back);
    return {};
}

// Leaves the entry's raw bytes in `bytes`, which must have room for fat_dir_entry_bytes. The first
// byte and the long-name test come before decoding, because an end mark, a deleted slot or a
// long-name slot has no short entry to compare.
FatResult ChangeSession::check_entry(const FatEntry& entry, uint8_t* bytes) {
    if (!read_bytes(device_, geometry_, entry.place.offset, bytes, fat_dir_entry_bytes))
        return fat_failure(fat_error_read_fault, "the directory cannot be read");
    if (bytes[0] == dir_end_mark || bytes[0] == dir_deleted_mark || is_long_name_slot(bytes))
        return fat_failure(fat_error_file_not_found, changed_behind_our_back);
    FatEntry now;
    decode_short_entry(geometry_, bytes, now);
    if (now.raw_name != entry.raw_name || now.attributes != entry.attributes ||
        now.first_cluster != entry.first_cluster || now.size != entry.size ||
        now.time != entry.time || now.date != entry.date)
        return fat_failure(fat_error_access_denied, changed_behind_our_back);
    return {};
}

FatResult ChangeSession::write(uint64_t offset, const void* data, std::size_t length) {
    // The offset is tested against the end first, so `end - offset` cannot wrap below zero. With
    // end 1000 and offset 990, a length of 20 exceeds the 10 bytes left and is refused.
    if (offset < geometry_.base || offset > geometry_.end || length > geometry_.end - offset)
        return fat_failure(fat_error_write_fault, "a write outside the file system");
    DeviceError error;
    if (!device_.write(offset, data, length, error))
        return fat_failure(fat_error_write_fault, error.reason);
    return {};
}

FatResult ChangeSession::sync() {
    DeviceError error;
    if (!device_.sync(error)) return fat_failure(fat_error_write_fault, error.reason);
    return {};
}

FatResult ChangeSession::flush(FatTable& table) {
    std::string reason;
    // A failed table flush returns at once, without a sync.
    if (!table.flush(reason)) return fat_failure(fat_error_write_fault, reason);
    return sync();
}

uint64_t ChangeSession::fsinfo_offset() const {
    return geometry_.base + uint64_t{geometry_.fsinfo_sector} * geometry_.bytes_per_sector;
}

// On true, `sector` holds the FSInfo sector. A read failure counts as no usable FSInfo, so both
// callers then succeed without writing: the figures are only hints and must not block a change.
bool ChangeSession::fsinfo_valid(uint8_t* sector) {
    if (geometry_.type != FatType::fat32 || geometry_.fsinfo_sector == 0) return false;
    if (!read_bytes(device_, geometry_, fsinfo_offset(), sector, fat_boot_sector_bytes))
        return false;
    return le32(sector + fsinfo_lead_at) == fsinfo_lead_signature &&
           le32(sector + fsinfo_struct_at) == fsinfo_struct_signature &&
           le32(sector + fsinfo_trail_at) == fsinfo_trail_signature;
}

FatResult ChangeSession::mark_free_count_unknown() {
    uint8_t sector[fat_boot_sector_bytes];
    if (!fsinfo_valid(sector)) return {};
    uint8_t unknown[4];
    put32(unknown, fsinfo_unknown);
    // Only the four count bytes are written; the next-free hint keeps its value. Once synced, an
    // interruption during the FAT changes leaves an unknown count and not a wrong one.
    FatResult result = write(fsinfo_offset() + fsinfo_free_at, unknown, sizeof unknown);
    return result.ok() ? sync() : result;
}

FatResult ChangeSession::write_free_count(FatTable& table) {
    uint8_t sector[fat_boot_sector_bytes];
    if (!fsinfo_valid(sector)) return {};
    uint32_t free = 0, lowest = 0;
    if (!table.count_free(free, lowest))
        return fat_failure(fat_error_read_fault, "the FAT cannot be read");
    uint8_t figures[8];
    put32(figures, free);
    // A lowest of 0 stands for no free cluster, since data clusters are numbered from 2; the hint
    // is then stored as unknown.
    put32(figures + 4, lowest == 0 ? fsinfo_unknown : lowest);
    FatResult result = write(fsinfo_offset() + fsinfo_free_at, figures, sizeof figures);
    static_assert(fsinfo_next_at == fsinfo_free_at + 4);
    return result.ok() ? sync() : result;
}

}  // namespace velk
