// Directory slots and entries. A chain directory is bounded by the largest directory DOS
// allows and checked for clusters seen twice, so a looping chain ends the listing instead of
// repeating it.
#include "platform/fat/fat_directory.h"

#include <algorithm>
#include <set>

namespace velk {
namespace {

constexpr uint8_t long_name_last_flag = 0x40;
constexpr uint8_t long_name_ordinal_mask = 0x1F;
constexpr int long_name_most_slots = 20;
constexpr int long_name_units_per_slot = 13;
// Where a long-name slot keeps its 13 UTF-16 units. The gaps step over the attribute, type and
// checksum bytes at 11 to 13 and the cluster word at 26.
constexpr int long_name_unit_offsets[long_name_units_per_slot] = {1,  3,  5,  7,  9,  14, 16,
                                                                  18, 20, 22, 24, 28, 30};
constexpr uint32_t name_bytes = 8;
constexpr uint32_t raw_name_bytes = 11;

}  // namespace

DirectorySlots::DirectorySlots(BlockDevice& device, const FatVolume::Geometry& geometry,
                               FatTable& table, uint32_t directory)
    : device_(device), geometry_(geometry) {
    // For the fixed root clusters_ stays empty, and slot_offset and for_each take that as the sign
    // to address the root area instead of a chain.
    if (!geometry.is_chain_directory(directory)) {
        slot_count_ = geometry.root_entries;
        return;
    }
    uint32_t per_cluster = geometry.cluster_bytes() / fat_dir_entry_bytes;
    // Rounded up to whole clusters: with 4096-byte clusters a cluster holds 128 slots, so the walk
    // is bounded at 512 clusters.
    uint64_t limit = (directory_slot_limit + per_cluster - 1) / per_cluster;
    std::set<uint32_t> seen;
    uint64_t count = 0;
    bool looped = false;
    ChainEnd end = table.walk(
        geometry.directory_start(directory), limit,
        [&](uint32_t cluster) {
            // The walk stops before a repeated cluster is stored, so each cluster is listed once.
            // The flag is needed because the walk's own result does not tell a loop from another
            // stop.
            if (!seen.insert(cluster).second) {
                looped = true;
                return false;
            }
            clusters_.push_back(cluster);
            return true;
        },
        count);
    if (looped) {
        damage_ = chain_damage(ChainEnd::too_long);
    } else if (end != ChainEnd::complete) {
        damage_ = chain_damage(end);
    }
    slot_count_ = static_cast<uint32_t>(clusters_.size()) * per_cluster;
}

// Needs slot < slot_count(). With 128 slots per cluster, slot 130 lies in the second cluster of
// the chain, 2 * 32 = 64 bytes from its start.
uint64_t DirectorySlots::slot_offset(uint32_t slot) const {
    if (clusters_.empty()) return geometry_.root_offset() + uint64_t{slot} * fat_dir_entry_bytes;
    uint32_t per_cluster = geometry_.cluster_bytes() / fat_dir_entry_bytes;
    return geometry_.cluster_offset(clusters_[slot / per_cluster]) +
           uint64_t{slot % per_cluster} * fat_dir_entry_bytes;
}

bool DirectorySlots::for_each(const std::function<bool(uint32_t, const uint8_t*)>& visit) {
    bool fixed = clusters_.empty();
    uint32_t piece = fixed ? geometry_.bytes_per_sector : geometry_.cluster_bytes();
    uint32_t per_piece = piece / fat_dir_entry_bytes;
    std::vector<uint8_t> bytes(piece);
    for (uint32_t first = 0; first < slot_count_; first += per_piece) {
        // The last piece may be partial: a fixed root of 20 entries on 512-byte sectors is read as
        // 16 slots, then 4.
        uint32_t slots = std::min(per_piece, slot_count_ - first);
        if (!read_bytes(device_, geometry_, slot_offset(first), bytes.data(),
                        slots * fat_dir_entry_bytes)) {
            damage_ = "damaged: a directory sector cannot be read";
            return false;
        }
        // A visitor that stops early still yields true, so false means a read failure and nothing
        // else.
        for (uint32_t i = 0; i < slots; ++i)
            if (!visit(first + i, bytes.data() + i * fat_dir_entry_bytes)) return true;
    }
    return true;
}

bool is_long_name_slot(const uint8_t* bytes) {
    // The two high attribute bits are masked off before the comparison; the low six must be
    // exactly the read-only, hidden, system and volume bits together.
    return (bytes[11] & long_name_attribute_mask) == long_name_attributes;
}

uint8_t short_name_checksum(const uint8_t* raw) {
    uint8_t sum = 0;
    // Rotates the sum right by one bit and adds the next byte, modulo 256. A sum of 0x41 rotates
    // to 0xA0, and adding 0x42 gives 0xE2.
    for (uint32_t i = 0; i < raw_name_bytes; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + raw[i]);
    return sum;
}

std::string short_name_text(const uint8_t* raw) {
    auto part = [](const uint8_t* from, uint32_t length) {
        std::string text(reinterpret_cast<const char*>(from), length);
        // For a part that is all blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the whole text is erased. README plus two blanks and TXT becomes README.TXT.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    std::string name = part(raw, name_bytes);
    // A name that really starts with 0xE5 is stored with 0x05, as 0xE5 there would mark the slot
    // deleted. Only the text is translated; raw_name keeps the stored byte.
    if (!name.empty() && static_cast<uint8_t>(name[0]) == dir_e5_stand_in)
        name[0] = static_cast<char>(dir_deleted_mark);
    std::string extension = part(raw + name_bytes, raw_name_bytes - name_bytes);
    if (!extension.empty()) name += "." + extension;
    return name;
}

uint32_t entry_first_cluster(const FatVolume::Geometry& geometry, const uint8_t* bytes) {
    uint32_t high = geometry.type == FatType::fat32 ? le16(bytes + 20) : 0;
    return (high << 16) | le16(bytes + 26);
}

// Does not set entry.place, which is left to the caller. The long name is cleared so that a reused
// record cannot carry over an earlier one.
void decode_short_entry(const FatVolume::Geometry& geometry, const uint8_t* bytes,
                        FatEntry& entry) {
    std::copy(bytes, bytes + raw_name_bytes, entry.raw_name.begin());
    entry.name = short_name_text(bytes);
    entry.attributes = bytes[11];
    entry.time = le16(bytes + 22);
    entry.date = le16(bytes + 24);
    entry.first_cluster = entry_first_cluster(geometry, bytes);
    entry.size = le32(bytes + 28);
    entry.long_name.clear();
}

// Long-name slots arrive with the highest ordinal first. For a two-slot name at slots 5 and 6,
// expected_ goes from 2 to 1 and then to -1, and the short entry must follow at slot 7. A break in
// the order drops the gathered name but never the short entry itself.
bool EntryDecoder::take(uint32_t slot, const uint8_t* bytes, FatEntry& entry) {
    // Must come before the long-name test: 0xE5 also has the 0x40 bit set, so a deleted long-name
    // slot would otherwise pass for the start of a new run.
    if (bytes[0] == dir_deleted_mark) {
        forget();
        return false;
    }
    if (is_long_name_slot(bytes)) {
        int ordinal = bytes[0] & long_name_ordinal_mask;
        if (bytes[0] & long_name_last_flag) {
            // An ordinal outside 1 to 20 opens no run, which keeps the index into parts_ within
            // its 20 strings. A slot with the last flag also replaces a run still open.
            expected_ = (ordinal >= 1 && ordinal <= long_name_most_slots) ? ordinal : 0;
            count_ = expected_;
            checksum_ = bytes[13];
            first_slot_ = slot;
        } else if (expected_ == 0 || ordinal != expected_ || bytes[13] != checksum_) {
            forget();
            return false;
        }
        if (expected_ == 0) return false;
        std::u16string& part = parts_[expected_ - 1];
        part.clear();
        for (int offset : long_name_unit_offsets)
            part.push_back(static_cast<char16_t>(le16(bytes + offset)));
        --expected_;
        if (expected_ == 0) expected_ = -1;  // complete: the short entry comes next
        return false;
    }
    decode_short_entry(geometry_, bytes, entry);
    entry.place.slot = slot;
    entry.place.long_name_slot = slot;
    bool volume = (bytes[11] & 0x08) != 0;
    // The long name is attached only if its run is complete, its checksum fits this short name and
    // its slots lie directly before this one. Otherwise the entry is returned with its short name
    // alone. Volume labels take no long name.
    if (expected_ == -1 && !volume && short_name_checksum(bytes) == checksum_ &&
        first_slot_ + count_ == slot) {
        std::u16string name;
        for (int i = 0; i < count_; ++i) name += parts_[i];
        // The name ends at the first zero unit and 0xFFFF fills the rest. A name of exactly 13
        // units fills its slot and has no zero, so finding none is normal.
        std::size_t end = name.find(u'\0');
        if (end != std::u16string::npos) name.erase(end);
        while (!name.empty() && name.back() == u'\xFFFF') name.pop_back();
        entry.long_name = name;
        entry.place.long_name_slot = first_slot_;
    }
    forget();
    return true;
}

}  // namespace velk
