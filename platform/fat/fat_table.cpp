// Reading, changing and counting FAT entries. FAT12 entries take a byte and a half and may
// straddle two sectors, so every entry is read and written byte by byte through the pieces.
#include "platform/fat/fat_table.h"

#include <algorithm>

namespace velk {
namespace {

// Gives access to single FAT entries over a FAT held in pieces, and follows cluster chains through
// them. Reads take a changed piece from pending_ first, then the one cached piece, then the
// device's active FAT. Changes stay in pending_ until flush writes them out, so a walk sees them
// at once while the device does not. The free count reads the device directly and leaves out
// whatever has not been flushed.
constexpr uint32_t fat32_mask = 0x0FFFFFFF;
constexpr uint32_t fat12_end_from = 0xFF8, fat16_end_from = 0xFFF8, fat32_end_from = 0x0FFFFFF8;
// The free count reads the FAT in pieces of this many bytes: a multiple of 3 (two FAT12
// entries) and of 4 (a FAT32 entry), so that no entry straddles two pieces.
constexpr std::size_t count_piece_bytes = 3 * 4 * 8192;

}  // namespace

const char* chain_damage(ChainEnd end) {
    switch (end) {
        case ChainEnd::complete: return "";
        case ChainEnd::too_long: return "damaged: a cluster chain loops or is too long";
        case ChainEnd::out_of_range: return "damaged: a cluster chain leaves the data area";
        case ChainEnd::unreadable: return "the FAT cannot be read";
        case ChainEnd::stopped: return "";
    }
    return "";
}

FatTable::FatTable(BlockDevice& device, const FatVolume::Geometry& geometry)
    : device_(device), geometry_(geometry) {}

// On FAT12 two entries share three bytes: clusters 4 and 5 start at offsets 6 and 7, and byte 7
// holds half of each.
uint64_t FatTable::entry_offset(uint32_t cluster) const {
    switch (geometry_.type) {
        case FatType::fat12: return uint64_t{cluster} + cluster / 2;
        case FatType::fat16: return uint64_t{cluster} * 2;
        case FatType::fat32: return uint64_t{cluster} * 4;
    }
    return 0;
}

// The last piece is cut to the FAT's end, so it may be shorter than piece_bytes; callers check
// their offset against the length they got.
bool FatTable::load_piece(uint64_t piece, std::vector<uint8_t>& bytes) {
    uint64_t start = piece * piece_bytes;
    if (start >= geometry_.fat_bytes()) return false;
    std::size_t length =
        static_cast<std::size_t>(std::min<uint64_t>(piece_bytes, geometry_.fat_bytes() - start));
    bytes.assign(length, 0);
    return read_bytes(device_, geometry_, geometry_.fat_offset(geometry_.active_fat) + start,
                      bytes.data(), length);
}

bool FatTable::byte_at(uint64_t offset, uint8_t& value) {
    uint64_t piece = offset / piece_bytes;
    std::size_t within = static_cast<std::size_t>(offset % piece_bytes);
    auto changed = pending_.find(piece);
    // A changed piece must win over the cache, which may still hold the same piece as it was
    // before the change.
    if (changed != pending_.end()) {
        if (within >= changed->second.size()) return false;
        value = changed->second[within];
        return true;
    }
    if (piece != cached_piece_) {
        // The load overwrites cache_ even when it fails, so the cache is disowned first; otherwise
        // a failed read would leave bad bytes under the old piece's number.
        cached_piece_ = UINT64_MAX;
        if (!load_piece(piece, cache_)) return false;
        cached_piece_ = piece;
    }
    if (within >= cache_.size()) return false;
    value = cache_[within];
    return true;
}

// Copies the whole piece into pending_ on first use and returns a pointer into that copy, null
// when the piece cannot be read or the offset lies past its end. The pointer is good only until
// flush clears pending_.
uint8_t* FatTable::pending_byte(uint64_t offset) {
    uint64_t piece = offset / piece_bytes;
    std::size_t within = static_cast<std::size_t>(offset % piece_bytes);
    auto changed = pending_.find(piece);
    if (changed == pending_.end()) {
        std::vector<uint8_t> bytes;
        if (piece == cached_piece_) {
            bytes = cache_;
        } else if (!load_piece(piece, bytes)) {
            return nullptr;
        }
        changed = pending_.emplace(piece, std::move(bytes)).first;
    }
    if (within >= changed->second.size()) return nullptr;
    return &changed->second[within];
}

bool FatTable::get(uint32_t cluster, uint32_t& value) {
    uint64_t at = entry_offset(cluster);
    uint8_t b[4] = {};
    int width = geometry_.type == FatType::fat32 ? 4 : 2;
    for (int i = 0; i < width; ++i)
        if (!byte_at(at + i, b[i])) return false;
    switch (geometry_.type) {
        case FatType::fat12: {
            uint16_t pair = le16(b);
            // The pair is little-endian: bytes 34h 12h give 1234h, of which an even cluster takes
            // 234h and an odd one 123h.
            value = (cluster & 1) ? pair >> 4 : pair & 0x0FFF;
            return true;
        }
        case FatType::fat16: value = le16(b); return true;
        case FatType::fat32: value = le32(b) & fat32_mask; return true;
    }
    return false;
}

// Changes an entry in memory only. All its bytes are fetched before the first is altered, so a
// failure leaves the entry whole. An entry may straddle two pieces, so pending_ must not move one
// piece's bytes when it takes in another.
bool FatTable::set(uint32_t cluster, uint32_t value) {
    uint64_t at = entry_offset(cluster);
    int width = geometry_.type == FatType::fat32 ? 4 : 2;
    uint8_t* p[4] = {};
    for (int i = 0; i < width; ++i)
        if ((p[i] = pending_byte(at + i)) == nullptr) return false;
    switch (geometry_.type) {
        case FatType::fat12:
            if (cluster & 1) {
                *p[0] = static_cast<uint8_t>((*p[0] & 0x0F) | ((value << 4) & 0xF0));
                *p[1] = static_cast<uint8_t>(value >> 4);
            } else {
                *p[0] = static_cast<uint8_t>(value);
                *p[1] = static_cast<uint8_t>((*p[1] & 0xF0) | ((value >> 8) & 0x0F));
            }
            return true;
        case FatType::fat16:
            *p[0] = static_cast<uint8_t>(value);
            *p[1] = static_cast<uint8_t>(value >> 8);
            return true;
        case FatType::fat32: {
            uint8_t old[4] = {*p[0], *p[1], *p[2], *p[3]};
            // The top four bits are not part of the cluster number and keep their stored value:
            // F0000005h set to 0 becomes F0000000h, which get still reports as 0.
            uint32_t kept = (le32(old) & ~fat32_mask) | (value & fat32_mask);
            for (int i = 0; i < 4; ++i) *p[i] = static_cast<uint8_t>(kept >> (8 * i));
            return true;
        }
    }
    return false;
}

// When a write fails, pending_ is kept whole, so another flush starts again from its first piece;
// pieces written before the failure stay on the device.
bool FatTable::flush(std::string& reason) {
    for (const auto& [piece, bytes] : pending_) {
        for (uint32_t copy = 0; copy < geometry_.fat_count; ++copy) {
            DeviceError error;
            uint64_t at = geometry_.fat_offset(copy) + piece * piece_bytes;
            if (!device_.write(at, bytes.data(), bytes.size(), error)) {
                reason = error.reason;
                return false;
            }
        }
    }
    pending_.clear();
    // The cache may hold a piece as it was before the change just written, and pending_ no longer
    // hides it.
    cached_piece_ = UINT64_MAX;
    return true;
}

bool FatTable::is_end(uint32_t value) const {
    switch (geometry_.type) {
        case FatType::fat12: return value >= fat12_end_from;
        case FatType::fat16: return value >= fat16_end_from;
        case FatType::fat32: return value >= fat32_end_from;
    }
    return true;
}

uint32_t FatTable::end_mark() const {
    switch (geometry_.type) {
        case FatType::fat12: return 0xFFF;
        case FatType::fat16: return 0xFFFF;
        case FatType::fat32: return fat32_mask;
    }
    return 0;
}

// Calls visit for each cluster in chain order and leaves in count how many were reached. The limit
// is the most clusters the chain may have: with 3, a chain of three completes, and a fourth data
// cluster gives too_long before it is visited. A first cluster of 0, or a link to a free or bad
// cluster mark, ends as out_of_range. In a loop, visit may see a cluster more than once before the
// walk stops.
ChainEnd FatTable::walk(uint32_t first, uint64_t limit, const std::function<bool(uint32_t)>& visit,
                        uint64_t& count) {
    count = 0;
    uint32_t cluster = first;
    // Brent's loop check: a cluster met again ends the walk within twice the loop's reach,
    // however high the bound.
    uint32_t marked = 0;
    // The mark moves after 1, 2, 4 and so on steps, so it ends up inside any loop with a reach
    // long enough to come round to it. A marked of 0 matches nothing, as data clusters start at 2.
    uint64_t power = 1, since_mark = 0;
    while (true) {
        if (!geometry_.is_data_cluster(cluster)) return ChainEnd::out_of_range;
        if (count >= limit || cluster == marked) return ChainEnd::too_long;
        if (since_mark == power) {
            marked = cluster;
            power *= 2;
            since_mark = 0;
        }
        ++since_mark;
        ++count;
        uint32_t next = 0;
        // The link is read before visit runs, because visit may clear the entry, as free_chain
        // does; read afterwards, the rest of the chain would be lost.
        if (!get(cluster, next)) return ChainEnd::unreadable;
        if (!visit(cluster)) return ChainEnd::stopped;
        if (is_end(next)) return ChainEnd::complete;
        cluster = next;
    }
}

// Flush first if pending changes are to count. A lowest_free of 0 means no cluster is free; on a
// failed read both figures are partial and not to be used.
bool FatTable::count_free(uint32_t& free, uint32_t& lowest_free) {
    free = 0;
    lowest_free = 0;
    uint64_t last = geometry_.last_cluster();
    uint64_t needed =
        entry_offset(geometry_.last_cluster()) + (geometry_.type == FatType::fat32 ? 4 : 2);
    needed = std::min(needed, geometry_.fat_bytes());
    std::vector<uint8_t> piece(count_piece_bytes);
    uint64_t base = geometry_.fat_offset(geometry_.active_fat);
    for (uint64_t at = 0; at < needed; at += count_piece_bytes) {
        std::size_t length = static_cast<std::size_t>(
            std::min<uint64_t>(count_piece_bytes, geometry_.fat_bytes() - at));
        length = static_cast<std::size_t>(std::min<uint64_t>(length, needed - at));
        if (!read_bytes(device_, geometry_, base + at, piece.data(), length)) return false;
        const uint8_t* p = piece.data();
        auto note = [&](uint64_t cluster, bool is_free) {
            // Entries 0 and 1 stand for no cluster, and the last bytes read may hold an entry past
            // the last cluster.
            if (!is_free || cluster < fat_first_cluster || cluster > last) return;
            ++free;
            if (lowest_free == 0) lowest_free = static_cast<uint32_t>(cluster);
        };
        switch (geometry_.type) {
            case FatType::fat12: {
                // Pieces start on an entry boundary, so the offset alone gives the first cluster.
                uint64_t cluster = at / 3 * 2;
                for (std::size_t i = 0; i + 3 <= length; i += 3, cluster += 2) {
                    note(cluster, p[i] == 0 && (p[i + 1] & 0x0F) == 0);
                    note(cluster + 1, (p[i + 1] & 0xF0) == 0 && p[i + 2] == 0);
                }
                // With a last cluster of 4, needed is 8 bytes: two full triples for clusters 0 to
                // 3, then two bytes for cluster 4.
                if (length % 3 >= 2) {  // a last even entry without its odd partner
                    std::size_t i = length - length % 3;
                    note(cluster, p[i] == 0 && (p[i + 1] & 0x0F) == 0);
                }
                break;
            }
            case FatType::fat16: {
                uint64_t cluster = at / 2;
                for (std::size_t i = 0; i + 2 <= length; i += 2, ++cluster)
                    note(cluster, (p[i] | p[i + 1]) == 0);
                break;
            }
            case FatType::fat32: {
                uint64_t cluster = at / 4;
                for (std::size_t i = 0; i + 4 <= length; i += 4, ++cluster)
                    note(cluster, (le32(p + i) & fat32_mask) == 0);
                break;
            }
        }
    }
    return true;
}

}  // namespace velk
