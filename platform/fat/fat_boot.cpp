// Finding and checking a FAT file system: the MBR entry that holds it when a partition is
// named, then the boot sector's BPB, every figure checked against the others, the FAT type
// decided as mkfs.fat, fsck.fat and Linux decide it.
#include <algorithm>

#include "platform/fat/fat_geometry.h"

namespace velk {
namespace {

constexpr uint32_t mbr_signature_offset = 510;
constexpr uint32_t mbr_first_entry = 446;
constexpr uint32_t mbr_entry_bytes = 16;
constexpr int mbr_primary_entries = 4;
constexpr uint8_t partition_extended_chs = 0x05;
constexpr uint8_t partition_extended_lba = 0x0F;
constexpr uint8_t partition_gpt_protective = 0xEE;
constexpr uint32_t fat12_cluster_limit = 4085;   // fewer data clusters than this: FAT12
constexpr uint32_t fat16_cluster_limit = 65525;  // FAT16 holds fewer than this
constexpr uint32_t fat32_cluster_limit = 0x0FFFFFF5;
constexpr uint32_t largest_cluster_bytes = 65536;
constexpr uint32_t largest_sectors_per_cluster = 128;
constexpr uint8_t fat32_mirroring_off = 0x80;
constexpr uint8_t fat32_active_fat_mask = 0x0F;
constexpr uint32_t fsinfo_none = 0xFFFF;

bool has_boot_signature(const uint8_t* sector) {
    return sector[mbr_signature_offset] == 0x55 && sector[mbr_signature_offset + 1] == 0xAA;
}

// Clearing the lowest set bit of a power of two leaves nothing: 8 & 7 is 0, but 12 & 11 is 8. Zero
// would pass that test, so it is excluded first.
bool is_power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool valid_sector_size(uint32_t bytes) {
    return bytes == 512 || bytes == 1024 || bytes == 2048 || bytes == 4096;
}

// The device offset and the byte length of primary partition `number`.
bool locate_partition(BlockDevice& device, uint64_t offset, int number, uint64_t& start,
                      uint64_t& length, std::string& reason) {
    if (number < 1 || number > mbr_primary_entries) {
        reason = "partition must be 1 to 4";
        return false;
    }
    uint8_t mbr[fat_boot_sector_bytes];
    DeviceError error;
    if (!device.read(offset, mbr, sizeof mbr, error)) {
        reason = "no partition table: " + error.reason;
        return false;
    }
    if (!has_boot_signature(mbr)) {
        reason = "no partition table";
        return false;
    }
    // Entries are numbered from 1, so partition 2 starts at byte 446 + 16 = 462 of the sector.
    const uint8_t* entry = mbr + mbr_first_entry + (number - 1) * mbr_entry_bytes;
    uint8_t kind = entry[4];
    uint32_t first = le32(entry + 8);
    uint32_t sectors = le32(entry + 12);
    std::string which = "partition " + std::to_string(number);
    // This kind is tested before the empty case so that a GPT disk gets its own reason.
    if (kind == partition_gpt_protective) {
        reason = "a GPT disk (only MBR partitions are read)";
        return false;
    }
    if (kind == 0 || sectors == 0) {
        reason = which + " is empty";
        return false;
    }
    if (kind == partition_extended_chs || kind == partition_extended_lba) {
        reason = which + " is an extended partition";
        return false;
    }
    // The entry counts in the device's logical sectors, not in the sector size that the BPB gives
    // later. The unit is 64 bits wide so that the products below are too: first sector 2048 with
    // 512-byte sectors gives 1048576 bytes after the offset.
    uint64_t unit = device.logical_sector_size();
    start = offset + first * unit;
    length = sectors * unit;
    // Only the start is checked here. A partition that runs past the end of the device is let
    // through, and read_geometry cuts its length to what the device holds.
    if (start >= device.size()) {
        reason = which + " lies beyond the end of the disk";
        return false;
    }
    return true;
}

// The result is false in every case, so a check can set its reason and fail in one return
// statement.
bool bad(std::string& reason, const char* why) {
    reason = std::string("not a FAT file system: ") + why;
    return false;
}

// The BPB's figures, each checked, and the layout they make.
bool check_bpb(const uint8_t* s, uint64_t room, FatVolume::Geometry& g, std::string& reason) {
    g.bytes_per_sector = le16(s + 11);
    g.sectors_per_cluster = s[13];
    g.reserved_sectors = le16(s + 14);
    g.fat_count = s[16];
    g.root_entries = le16(s + 17);
    uint32_t total16 = le16(s + 19);
    uint8_t media = s[21];
    uint32_t fat16_sectors = le16(s + 22);
    uint32_t total32 = le32(s + 32);
    // The sector size and the sectors per cluster are checked before the layout below divides by
    // them, so neither divisor can be zero.
    if (!valid_sector_size(g.bytes_per_sector)) return bad(reason, "bad boot sector");
    // Both figures can be valid and their product still too large: 16 sectors of 4096 bytes make
    // exactly 65536 and pass, 32 of them fail.
    if (!is_power_of_two(g.sectors_per_cluster) ||
        g.sectors_per_cluster > largest_sectors_per_cluster ||
        g.cluster_bytes() > largest_cluster_bytes)
        return bad(reason, "bad cluster size");
    if (g.reserved_sectors == 0) return bad(reason, "no reserved sectors");
    if (g.fat_count == 0) return bad(reason, "no FAT");
    if (media != 0xF0 && media < 0xF8) return bad(reason, "bad media byte");
    // The 16-bit count wins when it is set; the 32-bit one is for volumes whose count does not fit
    // in 16 bits.
    g.total_sectors = total16 != 0 ? total16 : total32;
    if (g.total_sectors == 0) return bad(reason, "no sectors");

    // FAT32 is told by its layout, with both older fields zero, because the bytes from 36 on have
    // the FAT32 meaning only then. FAT12 and FAT16 are told apart further down by their cluster
    // count.
    bool fat32 = fat16_sectors == 0 && g.root_entries == 0;
    if (fat32) {
        g.sectors_per_fat = le32(s + 36);
        uint16_t flags = le16(s + 40);
        if (le16(s + 42) != 0) return bad(reason, "unknown FAT32 version");
        g.root_cluster = le32(s + 44);
        g.fsinfo_sector = le16(s + 48);
        // From here on 0 stands for no FSInfo sector. It passes the range check, since there is at
        // least one reserved sector.
        if (g.fsinfo_sector == fsinfo_none) g.fsinfo_sector = 0;
        if (g.fsinfo_sector >= g.reserved_sectors) return bad(reason, "bad FSInfo sector");
        g.mirrored = (flags & fat32_mirroring_off) == 0;
        // The low bits name a FAT only when mirroring is off: flags of 0x81 choose FAT 1, which
        // needs a fat_count of at least 2. With mirroring on they are ignored and FAT 0 is used.
        g.active_fat = g.mirrored ? 0 : flags & fat32_active_fat_mask;
        if (g.active_fat >= g.fat_count) return bad(reason, "bad active FAT");
    } else {
        if (fat16_sectors == 0) return bad(reason, "no sectors per FAT");
        if (g.root_entries == 0) return bad(reason, "no root directory");
        g.sectors_per_fat = fat16_sectors;
    }
    if (g.sectors_per_fat == 0) return bad(reason, "no sectors per FAT");

    uint64_t root_sectors = g.root_bytes() / g.bytes_per_sector;
    // The sum is made in 64 bits, as a 32-bit FAT size times the number of FATs can exceed 32
    // bits.
    uint64_t meta =
        uint64_t{g.reserved_sectors} + uint64_t{g.fat_count} * g.sectors_per_fat + root_sectors;
    // This must come before the subtraction below, which is unsigned and would wrap to a huge
    // cluster count.
    if (meta >= g.total_sectors) return bad(reason, "no room for data");
    // Sectors left over after the last whole cluster are not counted. A floppy of 2880 sectors
    // with 1 reserved, two FATs of 9 and 14 root sectors has 2880 - 33 = 2847 one-sector clusters,
    // and so is FAT12.
    uint64_t clusters = (g.total_sectors - meta) / g.sectors_per_cluster;
    if (clusters == 0) return bad(reason, "no data clusters");
    // A FAT32 volume has no lower limit here: one with few clusters stays FAT32, because its
    // layout has already decided.
    if (fat32) {
        if (clusters >= fat32_cluster_limit) return bad(reason, "too many clusters");
        g.type = FatType::fat32;
    } else if (clusters < fat12_cluster_limit) {
        g.type = FatType::fat12;
    } else if (clusters < fat16_cluster_limit) {
        g.type = FatType::fat16;
    } else {
        return bad(reason, "too many clusters for FAT16");
    }
    g.cluster_count = static_cast<uint32_t>(clusters);
    uint64_t entry_bits = g.type == FatType::fat12 ? 12 : g.type == FatType::fat16 ? 16 : 32;
    // Cluster numbers do not start at 0, so the FAT needs entries for the unused first numbers as
    // well. The floppy's FAT of 4608 bytes holds 3072 entries of 12 bits, enough for 2847 + 2.
    if (g.fat_bytes() * 8 / entry_bits < uint64_t{g.cluster_count} + fat_first_cluster)
        return bad(reason, "FAT too small for its clusters");
    if (fat32 && !g.is_data_cluster(g.root_cluster)) return bad(reason, "bad root cluster");
    // The file system's own length bounds it; a partition's length and the device's end do too.
    uint64_t length = g.total_sectors * g.bytes_per_sector;
    // An image shorter than its BPB claims is still accepted, but its end is where the room stops,
    // and read_bytes refuses what lies past it.
    g.end = g.base + std::min(length, room);
    return true;
}

}  // namespace

bool read_bytes(BlockDevice& device, const FatVolume::Geometry& geometry, uint64_t offset,
                void* buffer, std::size_t length) {
    // The offset is compared with the end first, so the subtraction cannot wrap, and no sum of
    // offset and length is made that could overflow.
    if (offset < geometry.base || offset > geometry.end || length > geometry.end - offset)
        return false;
    DeviceError error;
    return device.read(offset, buffer, length, error);
}

bool read_geometry(BlockDevice& device, const FatMountOptions& options,
                   FatVolume::Geometry& geometry, std::string& reason) {
    uint64_t start = options.offset;
    uint64_t device_size = device.size();
    // An offset equal to the size fails too, so at least one byte of room is left and the
    // subtraction below cannot wrap.
    if (start >= device_size) {
        reason = "the offset lies beyond the end of the disk";
        return false;
    }
    uint64_t room = device_size - start;
    if (options.partition != 0) {
        uint64_t length = 0;
        // The offset is where the MBR lies; start is replaced by the partition's own position.
        if (!locate_partition(device, options.offset, options.partition, start, length, reason))
            return false;
        // locate_partition has made sure that the new start lies before the device's end, so this
        // difference is above zero.
        room = std::min(length, device_size - start);
    }
    geometry.base = start;
    geometry.boot_sector.assign(fat_boot_sector_bytes, 0);
    DeviceError error;
    // The room is tested first, so a partition smaller than a boot sector fails without a read
    // that would take in bytes beyond it.
    if (room < fat_boot_sector_bytes ||
        !device.read(start, geometry.boot_sector.data(), fat_boot_sector_bytes, error))
        return bad(reason, "no boot sector");
    return check_bpb(geometry.boot_sector.data(), room, geometry, reason);
}

}  // namespace velk
