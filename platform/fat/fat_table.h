// The file allocation table: entries read through a small cache of FAT pieces (never the whole
// table), changes gathered piece by piece and written to every FAT copy at once, chains walked
// with a bound so that a loop or a link out of the data area ends the walk with a reason, and
// the free clusters counted in large sequential pieces. Internal to platform/fat/.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fat/fat_geometry.h"

namespace velk {

// How a bounded walk along a chain ended.
enum class ChainEnd {
    complete,      // reached an end-of-chain mark within the bound
    too_long,      // the bound was reached first (a loop, or more clusters than expected)
    out_of_range,  // a link to a cluster outside the data area, a free or a bad cluster
    unreadable,    // the FAT could not be read
    stopped,       // the visitor asked to stop
};

// The words for a damaged chain.
const char* chain_damage(ChainEnd end);

class FatTable {
public:
    FatTable(BlockDevice& device, const FatVolume::Geometry& geometry);

    // The entry of `cluster` in the FAT in use (FAT32 entries masked to 28 bits).
    bool get(uint32_t cluster, uint32_t& value);
    // Changes the entry of `cluster` in the pending pieces; FAT32's top 4 bits are kept.
    bool set(uint32_t cluster, uint32_t value);
    // Writes every pending piece to every FAT copy; false with the device's reason.
    bool flush(std::string& reason);

    bool is_end(uint32_t value) const;
    uint32_t end_mark() const;

    // Walks the chain from `first`, calling `visit` for each of at most `limit` clusters;
    // `count` receives how many were visited.
    ChainEnd walk(uint32_t first, uint64_t limit, const std::function<bool(uint32_t)>& visit,
                  uint64_t& count);

    // The free clusters among 2 to the cluster count + 1, counted straight from the device,
    // and the lowest of them (0 when none); false when the FAT cannot be read.
    bool count_free(uint32_t& free, uint32_t& lowest_free);

private:
    static constexpr uint32_t piece_bytes = 4096;
    bool byte_at(uint64_t offset, uint8_t& value);
    uint8_t* pending_byte(uint64_t offset);
    bool load_piece(uint64_t piece, std::vector<uint8_t>& bytes);
    uint64_t entry_offset(uint32_t cluster) const;

    BlockDevice& device_;
    const FatVolume::Geometry& geometry_;
    uint64_t cached_piece_ = UINT64_MAX;
    std::vector<uint8_t> cache_;
    std::map<uint64_t, std::vector<uint8_t>> pending_;
};

}  // namespace velk
