// A FAT12, FAT16 or FAT32 file system on a block device, read and changed directly. Mounting
// checks the boot sector's figures against each other; everything read afterwards (FAT
// entries, directory entries, sizes) is treated as untrusted, so a damaged disk gives a reason
// or a partial listing, never a crash, a hang or a read outside the file system.
//
// Directories are named by their first cluster, 0 standing for the root on every FAT type (as
// the ".." entry of a subdirectory of the root stores it). Entries are reported as DOS's find
// first and next report them. Every change takes the device's lock, checks that the entry
// still holds what the caller's record says, writes in an order that leaves at most lost
// clusters after a crash (with a sync between dependent steps, every FAT copy in step), and
// then brings the caller's record up to date.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/block_device.h"

namespace velk {

// DOS error codes that the volume's failures carry.
inline constexpr int fat_ok = 0;
inline constexpr int fat_error_file_not_found = 2;
inline constexpr int fat_error_path_not_found = 3;
inline constexpr int fat_error_access_denied = 5;
inline constexpr int fat_error_write_fault = 29;      // the device refused a write or a sync
inline constexpr int fat_error_read_fault = 30;       // the device refused a read
inline constexpr int fat_error_general_failure = 31;  // the file system is damaged
inline constexpr int fat_error_disk_full = 39;        // not enough free clusters or slots

// The outcome of a volume call: a DOS error code and the words for the user.
struct FatResult {
    int dos_error = fat_ok;
    std::string reason;  // "" on success; "changed since it was listed", "disk full", ...
    bool ok() const { return dos_error == fat_ok; }
};

enum class FatType { fat12, fat16, fat32 };

// Where the file system starts on the device: `offset` bytes in, then, when `partition` is 1
// to 4, the start of that primary entry of the MBR found at `offset`.
struct FatMountOptions {
    uint64_t offset = 0;
    int partition = 0;  // 0: no MBR, the file system starts at `offset`
};

using FatRawName = std::array<uint8_t, 11>;

// Where a directory entry lives, so that a change can find it again: the directory (its first
// cluster, 0 the root), the index of its 32-byte slot in that directory, the index of the
// first long-name slot that belongs to it (equal to `slot` when it has none), and the byte
// offset of the short entry on the device.
struct FatEntryPlace {
    uint32_t directory = 0;
    uint32_t slot = 0;
    uint32_t long_name_slot = 0;
    uint64_t offset = 0;
};

// One directory entry as DOS reports it.
struct FatEntry {
    std::string name;            // NAME.EXT: trailing blanks of each part dropped, 05h as E5h,
                                 // bytes 80h-FFh kept as the code page 437 bytes they are
    FatRawName raw_name{};       // the 11 bytes as stored
    uint8_t attributes = 0;      // the stored attribute byte
    uint16_t time = 0;           // stored time word (hour, minute, seconds / 2)
    uint16_t date = 0;           // stored date word
    uint32_t size = 0;           // stored size
    uint32_t first_cluster = 0;  // high word (FAT32) and low word joined
    std::u16string long_name;    // the stored long name, empty when none belongs to the entry
    FatEntryPlace place;
};

// What can be read of one directory. `damage` is "" when it was read to its end marker or
// its last slot, otherwise why the listing stops early.
struct FatListing {
    std::vector<FatEntry> entries;
    std::string damage;
};

// The information box's facts of one entry.
struct FatEntryFacts {
    std::string stored_name;        // the 8.3 name text, as FatEntry::name
    std::u16string long_name;       // empty when none is stored
    std::string attribute_letters;  // "RHSA" with '-' for each bit not set ("R--A")
    uint32_t first_cluster = 0;
    uint32_t cluster_count = 0;  // clusters in the chain (0 for an empty file)
    uint64_t space_bytes = 0;    // cluster_count * bytes per cluster
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;  // second is the stored seconds / 2, times 2
    std::string damage;                    // "" unless the chain could not be walked to its end
};

// Today's time and date for a new entry, given by the caller.
struct FatStamp {
    uint16_t time = 0;
    uint16_t date = 0;
};

class FatVolume {
public:
    // Mounts the file system that `device` holds at `options`; nullptr with `reason` set
    // ("not a FAT file system: bad boot sector", "partition 2 is empty", ...) when there is
    // none. The device must outlive the volume.
    static std::unique_ptr<FatVolume> mount(BlockDevice& device, const FatMountOptions& options,
                                            std::string& reason);
    ~FatVolume();
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    FatType type() const;
    uint32_t bytes_per_cluster() const;
    uint32_t cluster_count() const;  // data clusters, numbered 2 to cluster_count() + 1
    // Counts the free clusters in the FAT (FSInfo's figure is never used) times the cluster
    // size.
    FatResult free_bytes(uint64_t& bytes);
    // False, with the reason, when changes are refused: the device is not writable, or a FAT32
    // volume keeps one active FAT (mirroring off).
    bool writable(std::string& why) const;

    // Every entry of a directory (0 the root) in stored order: deleted and long-name slots
    // skipped (their text kept for the entry they belong to), the volume label included. A
    // subdirectory lists its stored "." and "..". Fails only when nothing can be read; a
    // directory damaged part-way lists what comes before the damage.
    FatResult list_directory(uint32_t directory, FatListing& listing);

    // Follows the components of a DOS path from the root, each matched without regard to
    // case against the stored 8.3 names ("." and ".." as stored), to the directory they name:
    // its first cluster (0 the root). Path not found when a component is missing or is not a
    // directory.
    FatResult resolve_directory(const std::vector<std::string>& components, uint32_t& directory);
    // Finds the entry named `name` (an 8.3 name, matched without regard to case; the volume
    // label is no name) in a directory. File not found when there is none.
    FatResult find_entry(uint32_t directory, std::string_view name, FatEntry& entry);

    // Hands a file's contents to `sink` in pieces, in order, `entry.size` bytes in all; stops
    // with a failure when the chain is damaged or does not end where the size does, or when
    // `sink` returns false.
    FatResult read_file(const FatEntry& entry,
                        const std::function<bool(const uint8_t*, std::size_t)>& sink);

    // The information box's facts of an entry.
    FatEntryFacts facts(const FatEntry& entry);

    // Changes. Each checks, under the device lock, that the entry still holds the raw name,
    // attribute, first cluster, size, time and date of `entry` ("changed since it was listed"
    // otherwise) and updates `entry` after its own change.
    //
    // Deletes a file: refused (access denied) for a read-only entry, a directory, the volume
    // label, and a file whose chain loops, leaves the data area or does not have exactly the
    // length its size needs.
    FatResult delete_file(FatEntry& entry);
    // Writes the attribute byte as DOS function 43h does; the directory and volume bits
    // cannot change (access denied).
    FatResult set_attributes(FatEntry& entry, uint8_t attributes);
    // Creates or replaces the file `name` (a valid 8.3 name, else path not found) in
    // `directory` with `contents`, stamped with `stamp` and the archive bit: the whole of an
    // open, write, close sequence, done at close. A read-only or directory target is refused
    // (access denied); with too little room nothing changes (disk full). `written`, when
    // given, receives the new entry.
    FatResult write_file(uint32_t directory, std::string_view name, std::string_view contents,
                         FatStamp stamp, FatEntry* written = nullptr);

    struct Geometry;  // the checked boot-sector figures, internal

private:
    FatVolume(BlockDevice& device, std::unique_ptr<Geometry> geometry);
    BlockDevice& device_;
    std::unique_ptr<Geometry> geometry_;
};

// True when a find mask admits an entry with `attributes`: plain files always; the volume
// label only with the volume bit; hidden, system and directory entries only when every one of
// their bits is in the mask.
bool fat_mask_admits(uint8_t mask, uint8_t attributes);

// The 11 stored bytes of an 8.3 name typed as text ("list.txt" gives "LIST    TXT"); false
// when it is no valid DOS short name (empty, too long, a wildcard or a forbidden character).
bool fat_short_name(std::string_view text, FatRawName& raw);

}  // namespace velk
