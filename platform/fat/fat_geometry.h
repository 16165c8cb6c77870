// The figures of a mounted FAT file system, taken from its boot sector and checked against
// each other, and where its areas lie on the device: the reserved sectors, the FAT copies, the
// fixed root directory of FAT12 and FAT16, and the data clusters. Internal to platform/fat/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/block_device.h"
#include "platform/fat/fat_volume.h"

namespace velk {

inline constexpr uint32_t fat_first_cluster = 2;
inline constexpr uint32_t fat_dir_entry_bytes = 32;
inline constexpr uint32_t fat_boot_sector_bytes = 512;

struct FatVolume::Geometry {
    uint64_t base = 0;  // device offset of the boot sector
    uint64_t end = 0;   // device offset where readable bytes end (truncation, partition)
    uint32_t bytes_per_sector = 0;
    uint32_t sectors_per_cluster = 0;
    uint32_t reserved_sectors = 0;
    uint32_t fat_count = 0;
    uint32_t root_entries = 0;  // fixed root slots (0 on FAT32)
    uint64_t total_sectors = 0;
    uint32_t sectors_per_fat = 0;
    FatType type = FatType::fat12;
    uint32_t cluster_count = 0;
    uint32_t root_cluster = 0;         // FAT32 only
    uint32_t fsinfo_sector = 0;        // 0 when there is none
    bool mirrored = true;              // every FAT copy kept in step (always on FAT12/16)
    uint32_t active_fat = 0;           // the FAT in use
    std::vector<uint8_t> boot_sector;  // as read at mount, to see a change behind our back

    uint32_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
    uint64_t fat_bytes() const { return uint64_t{sectors_per_fat} * bytes_per_sector; }
    uint64_t fat_offset(uint32_t copy) const {
        return base + uint64_t{reserved_sectors} * bytes_per_sector + copy * fat_bytes();
    }
    uint64_t root_offset() const { return fat_offset(fat_count); }
    uint64_t root_bytes() const {
        uint64_t bytes = uint64_t{root_entries} * fat_dir_entry_bytes;
        return (bytes + bytes_per_sector - 1) / bytes_per_sector * bytes_per_sector;
    }
    uint64_t data_offset() const { return root_offset() + root_bytes(); }
    uint64_t cluster_offset(uint32_t cluster) const {
        return data_offset() + uint64_t{cluster - fat_first_cluster} * cluster_bytes();
    }
    uint32_t last_cluster() const { return cluster_count + 1; }
    bool is_data_cluster(uint32_t cluster) const {
        return cluster >= fat_first_cluster && cluster <= last_cluster();
    }
    // True when the directory (0 the root) is a cluster chain rather than the fixed root.
    bool is_chain_directory(uint32_t directory) const {
        return directory != 0 || type == FatType::fat32;
    }
    uint32_t directory_start(uint32_t directory) const {
        return directory == 0 ? root_cluster : directory;
    }
};

// Reads the boot sector (behind an MBR when asked) and checks every figure; false with the
// reason when the device holds no usable FAT file system there.
bool read_geometry(BlockDevice& device, const FatMountOptions& options,
                   FatVolume::Geometry& geometry, std::string& reason);

// A bounded read: false when any byte lies at or beyond `geometry.end` or the device fails.
bool read_bytes(BlockDevice& device, const FatVolume::Geometry& geometry, uint64_t offset,
                void* buffer, std::size_t length);

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace velk
