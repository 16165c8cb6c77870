// A plain reference reader of a FAT image's layout for the change tests: where each FAT copy
// lies, a chain's clusters read entry by entry, and which sectors two images differ in. It
// knows nothing of the volume code, so a fault there cannot hide here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace velk::fat_test {

struct Layout {
    uint64_t base = 0;
    uint32_t bytes_per_sector = 0, sectors_per_cluster = 0, reserved = 0, fats = 0;
    uint32_t root_entries = 0, sectors_per_fat = 0, fsinfo = 0;
    int bits = 12;

    explicit Layout(const std::vector<uint8_t>& image, uint64_t offset, int fat_bits) {
        base = offset;
        bits = fat_bits;
        const uint8_t* s = image.data() + offset;
        bytes_per_sector = s[11] | (s[12] << 8);
        sectors_per_cluster = s[13];
        reserved = s[14] | (s[15] << 8);
        fats = s[16];
        root_entries = s[17] | (s[18] << 8);
        sectors_per_fat = s[22] | (s[23] << 8);
        if (sectors_per_fat == 0) {
            sectors_per_fat = s[36] | (s[37] << 8) | (s[38] << 16) | (uint32_t{s[39]} << 24);
            fsinfo = s[48] | (s[49] << 8);
        }
    }
    uint64_t fat_start(uint32_t copy) const {
        return base + (uint64_t{reserved} + uint64_t{copy} * sectors_per_fat) * bytes_per_sector;
    }
    uint64_t fat_bytes() const { return uint64_t{sectors_per_fat} * bytes_per_sector; }
    // Byte offset of cluster's entry within a FAT copy, and its width.
    uint64_t entry_at(uint32_t cluster) const {
        return bits == 12 ? cluster * 3 / 2 : bits == 16 ? cluster * 2 : cluster * 4;
    }
    uint32_t entry(const std::vector<uint8_t>& image, uint32_t cluster) const {
        const uint8_t* p = image.data() + fat_start(0) + entry_at(cluster);
        if (bits == 12) {
            uint32_t pair = p[0] | (p[1] << 8);
            return cluster & 1 ? pair >> 4 : pair & 0xFFF;
        }
        if (bits == 16) return p[0] | (p[1] << 8);
        return (p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24)) & 0x0FFFFFFF;
    }
    // Sets cluster's entry in every FAT copy.
    void set_entry(std::vector<uint8_t>& image, uint32_t cluster, uint32_t value) const {
        for (uint32_t copy = 0; copy < fats; ++copy) {
            uint8_t* p = image.data() + fat_start(copy) + entry_at(cluster);
            if (bits == 12) {
                uint32_t pair = p[0] | (p[1] << 8);
                pair = cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
                p[0] = static_cast<uint8_t>(pair);
                p[1] = static_cast<uint8_t>(pair >> 8);
            } else {
                for (int i = 0; i < bits / 8; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
    }
    std::vector<uint32_t> chain(const std::vector<uint8_t>& image, uint32_t first) const {
        std::vector<uint32_t> clusters;
        uint32_t end = bits == 12 ? 0xFF8 : bits == 16 ? 0xFFF8 : 0x0FFFFFF8;
        for (uint32_t c = first; c >= 2 && c < end && clusters.size() < 1000000;
             c = entry(image, c))
            clusters.push_back(c);
        return clusters;
    }
    uint64_t sector_of(uint64_t offset) const { return offset / bytes_per_sector; }
    // The sectors, in every FAT copy, holding the entries of `clusters`.
    void add_fat_sectors(std::set<uint64_t>& sectors, const std::vector<uint32_t>& clusters) const {
        for (uint32_t copy = 0; copy < fats; ++copy)
            for (uint32_t c : clusters) {
                uint64_t at = fat_start(copy) + entry_at(c);
                int width = bits == 32 ? 4 : 2;
                for (int i = 0; i < width; ++i) sectors.insert(sector_of(at + i));
            }
    }
    bool fat_copies_equal(const std::vector<uint8_t>& image) const {
        for (uint32_t copy = 1; copy < fats; ++copy)
            if (!std::equal(image.begin() + fat_start(0),
                            image.begin() + fat_start(0) + fat_bytes(),
                            image.begin() + fat_start(copy)))
                return false;
        return true;
    }
};

// The sectors (of `sector_bytes`) in which two images of one length differ.
inline std::set<uint64_t> changed_sectors(const std::vector<uint8_t>& a,
                                          const std::vector<uint8_t>& b, uint32_t sector_bytes) {
    std::set<uint64_t> sectors;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) sectors.insert(i / sector_bytes);
    return sectors;
}

}  // namespace velk::fat_test
