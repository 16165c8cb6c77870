// Writing a whole file by name, as the close of an open, write, close sequence. The data goes
// into free clusters first, then the chain into every FAT copy, then the directory entry (a
// free slot, or a new zeroed cluster added to a chain directory), then the replaced file's old
// chain is freed and FSInfo comes last: each step synced before the next, so a crash leaves at
// most lost clusters. When the room is short nothing is written at all.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/fat/fat_change.h"
#include "platform/fat/fat_directory.h"

namespace velk {
namespace {

// The directory entry stores the size in 32 bits, so a longer file could not be recorded.
constexpr uint64_t largest_file = 0xFFFFFFFF;

// Where the new entry goes: the existing entry of that name, a free slot, or (when the
// directory is full) a new cluster.
struct Target {
    bool exists = false;
    // The slot as found on disk, kept so that a replacement can carry over the fields it does not
    // set.
    uint8_t stored[fat_dir_entry_bytes] = {};
    FatEntry entry;
    bool has_free_slot = false;
    uint32_t free_slot = 0;
    // True when free_slot holds the end mark and not a deleted entry. Filling it removes the
    // directory's end, which write_file must then set again one slot further on.
    bool free_slot_is_end = false;
};

// Looks for the name and for room in one pass. A free slot does not stop the scan, because the
// name may still follow it; the end mark does.
FatResult find_target(DirectorySlots& slots, const FatVolume::Geometry& geometry,
                      const FatRawName& raw, Target& target) {
    bool read = slots.for_each([&](uint32_t slot, const uint8_t* bytes) {
        if (bytes[0] == dir_end_mark) {
            // A deleted slot found earlier is preferred: with slot 3 deleted and the end at slot
            // 9, the entry goes into slot 3 and the end stays put.
            if (!target.has_free_slot) {
                target.has_free_slot = true;
                target.free_slot = slot;
                target.free_slot_is_end = true;
            }
            return false;
        }
        if (bytes[0] == dir_deleted_mark) {
            if (!target.has_free_slot) {
                target.has_free_slot = true;
                target.free_slot = slot;
            }
            return true;
        }
        if (is_long_name_slot(bytes) || !std::equal(raw.begin(), raw.end(), bytes)) return true;
        target.exists = true;
        std::memcpy(target.stored, bytes, fat_dir_entry_bytes);
        decode_short_entry(geometry, bytes, target.entry);
        target.entry.place.slot = slot;
        target.entry.place.offset = slots.slot_offset(slot);
        return true;
    });
    // Listing accepts a directory damaged part-way, but writing must not: the name could stand
    // beyond the damage and would then be stored twice.
    if (!read || !slots.damage().empty())
        return fat_failure(fat_error_general_failure,
                           slots.damage().empty() ? "damaged directory" : slots.damage());
    return {};
}

// Free clusters from the FAT as it is now, lowest first; disk full when there are too few.
FatResult allocate(FatTable& table, const FatVolume::Geometry& geometry, uint64_t wanted,
                   std::vector<uint32_t>& clusters) {
    // Nothing is marked as taken here, so giving up costs nothing. The vector must come in empty,
    // since its size is what is measured against `wanted`.
    for (uint32_t c = fat_first_cluster; c <= geometry.last_cluster() && clusters.size() < wanted;
         ++c) {
        uint32_t value = 0;
        if (!table.get(c, value))
            return fat_failure(fat_error_read_fault, "the FAT cannot be read");
        // A truncated image has no room for the clusters beyond its end.
        bool present = geometry.cluster_offset(c) + geometry.cluster_bytes() <= geometry.end;
        if (value == 0 && present) clusters.push_back(c);
    }
    if (clusters.size() < wanted) return fat_failure(fat_error_disk_full, "disk full");
    return {};
}

// Leaves the name and the creation stamp at bytes 14 to 17 alone, so a replaced file keeps its
// creation time. Its attributes become the archive bit alone.
void put_entry_fields(const FatVolume::Geometry& geometry, uint8_t* bytes, uint32_t first,
                      uint32_t size, FatStamp stamp) {
    bytes[11] = attr_archive;
    put16(bytes + 22, stamp.time);
    put16(bytes + 24, stamp.date);
    put16(bytes + 18, stamp.date);  // last access
    // The first cluster is stored in two halves: 12345h puts 0001h here and 2345h at byte 26.
    // FAT12 and FAT16 numbers fit the low half.
    put16(bytes + 20, geometry.type == FatType::fat32 ? static_cast<uint16_t>(first >> 16) : 0);
    put16(bytes + 26, static_cast<uint16_t>(first));
    put32(bytes + 28, size);
}

}  // namespace

FatResult FatVolume::write_file(uint32_t directory, std::string_view name,
                                std::string_view contents, FatStamp stamp, FatEntry* written) {
    FatRawName raw;
    if (!fat_short_name(name, raw)) return fat_failure(fat_error_path_not_found, "path not found");
    if (directory != 0 && !geometry_->is_data_cluster(directory))
        return fat_failure(fat_error_path_not_found, "path not found");
    if (contents.size() > largest_file) return fat_failure(fat_error_disk_full, "file too large");
    ChangeSession session(device_, *geometry_);
    // Begun before the directory and the FAT are read, so that the choices below rest on what is
    // read within the session.
    FatResult result = session.begin();
    if (!result.ok()) return result;

    const Geometry& g = *geometry_;
    FatTable table(device_, g);
    DirectorySlots slots(device_, g, table, directory);
    Target target;
    if (!(result = find_target(slots, g, raw, target)).ok()) return result;
    if (target.exists) {
        uint8_t attributes = target.entry.attributes;
        if (attributes & (attr_directory | attr_volume | attr_read_only))
            return fat_failure(fat_error_access_denied, "access denied");
        // The old chain is freed at the very end, so it is checked now, while a refusal still
        // leaves the disk unchanged.
        result = check_chain_length(table, g, target.entry.first_cluster, target.entry.size);
        if (!result.ok()) return result;
    }
    bool new_directory_cluster = !target.exists && !target.has_free_slot;
    // The fixed root area of FAT12 and FAT16 is no chain and cannot grow.
    if (new_directory_cluster &&
        (!g.is_chain_directory(directory) || slots.slot_count() >= directory_slot_limit))
        return fat_failure(fat_error_disk_full, "directory full");

    uint32_t cluster_bytes = g.cluster_bytes();
    uint64_t data_clusters = (contents.size() + cluster_bytes - 1) / cluster_bytes;
    std::vector<uint32_t> clusters;
    // One request covers data and directory, so both fit or neither is started. The old file's
    // clusters are still in use and do not count: replacing ten clusters with ten needs ten free
    // ones.
    result = allocate(table, g, data_clusters + (new_directory_cluster ? 1 : 0), clusters);
    if (!result.ok()) return result;

    // The data and a zeroed directory cluster, before anything points at them.
    std::vector<uint8_t> piece(cluster_bytes);
    for (uint64_t i = 0; i < clusters.size(); ++i) {
        // Clears what the previous round left, so the tail of the last cluster is zero: 5000 bytes
        // in clusters of 2048 leave 904 bytes of data and 1144 zeros. The directory cluster, last
        // in the list, stays all zero.
        std::fill(piece.begin(), piece.end(), 0);
        if (i < data_clusters) {
            std::size_t from = static_cast<std::size_t>(i * cluster_bytes);
            std::size_t length = std::min<std::size_t>(cluster_bytes, contents.size() - from);
            std::memcpy(piece.data(), contents.data() + from, length);
        }
        if (!(result = session.write(g.cluster_offset(clusters[i]), piece.data(), cluster_bytes))
                 .ok())
            return result;
    }
    if (!clusters.empty() && !(result = session.sync()).ok()) return result;

    // True as well when empty contents replace a file that had clusters, because its chain is
    // freed later.
    bool fat_changes = !clusters.empty() || (target.exists && target.entry.first_cluster != 0);
    // Done before the first FAT change, so that a crash cannot leave an outdated free count
    // standing as valid.
    if (fat_changes && !(result = session.mark_free_count_unknown()).ok()) return result;
    for (uint64_t i = 0; i < clusters.size(); ++i) {
        // The bound is data_clusters, not the list's size: with three data clusters and one for
        // the directory, the third and the fourth both get an end mark. Otherwise the file would
        // run on into the directory's cluster.
        bool link = i + 1 < data_clusters;
        if (!table.set(clusters[i], link ? clusters[i + 1] : table.end_mark()))
            return fat_failure(fat_error_general_failure, "the FAT cannot be changed");
    }
    if (!clusters.empty() && !(result = session.flush(table)).ok()) return result;

    // With empty contents the list may still hold the directory's cluster, which must not become
    // the file's first.
    uint32_t first = data_clusters == 0 ? 0 : clusters.front();
    uint8_t bytes[fat_dir_entry_bytes] = {};
    uint64_t entry_at = 0;
    uint32_t entry_slot = 0;
    if (target.exists) {
        std::memcpy(bytes, target.stored, sizeof bytes);
        entry_at = target.entry.place.offset;
        entry_slot = target.entry.place.slot;
    } else {
        std::copy(raw.begin(), raw.end(), bytes);
        put16(bytes + 14, stamp.time);  // created
        put16(bytes + 16, stamp.date);
        if (new_directory_cluster) {
            uint32_t added = clusters.back();
            // The new cluster is already zeroed and carries its end mark on disk, so the directory
            // never leads into old data. A crash before this link leaves a lost cluster.
            if (!table.set(slots.clusters().back(), added))
                return fat_failure(fat_error_general_failure, "the FAT cannot be changed");
            if (!(result = session.flush(table)).ok()) return result;
            entry_at = g.cluster_offset(added);
            // Numbered on from the existing slots: after 0 to 127 the new cluster begins with slot
            // 128.
            entry_slot = slots.slot_count();
        } else {
            entry_at = slots.slot_offset(target.free_slot);
            entry_slot = target.free_slot;
            // Slots behind the end mark may hold old bytes that would turn into entries once the
            // mark is overwritten. The next slot is therefore blanked and synced first; the
            // directory's last slot has none behind it.
            if (target.free_slot_is_end && target.free_slot + 1 < slots.slot_count()) {
                const uint8_t blank[fat_dir_entry_bytes] = {};
                uint64_t next = slots.slot_offset(target.free_slot + 1);
                if (!(result = session.write(next, blank, sizeof blank)).ok()) return result;
                if (!(result = session.sync()).ok()) return result;
            }
        }
    }
    put_entry_fields(g, bytes, first, static_cast<uint32_t>(contents.size()), stamp);
    // This write switches the name over: before it the entry still describes the old file, after
    // it the new one, whose data and chain are already on disk.
    if (!(result = session.write(entry_at, bytes, sizeof bytes)).ok()) return result;
    if (!(result = session.sync()).ok()) return result;

    // Freed once the entry no longer points here. The other order could leave a live entry on
    // clusters already marked free.
    if (target.exists && target.entry.first_cluster != 0) {
        if (!(result = free_chain(table, g, target.entry.first_cluster)).ok()) return result;
        if (!(result = session.flush(table)).ok()) return result;
    }
    if (fat_changes && !(result = session.write_free_count(table)).ok()) return result;
    if (written) {
        // Decoded from the very bytes written, so the caller's record agrees with the disk when a
        // later change compares them.
        decode_short_entry(g, bytes, *written);
        written->place = FatEntryPlace{directory, entry_slot, entry_slot, entry_at};
    }
    return {};
}

}  // namespace velk
