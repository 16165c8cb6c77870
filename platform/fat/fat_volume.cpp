// Mounting a FAT volume and reading it: the figures, directory listings, paths resolved
// component by component without regard to case, a file's contents and the information
// box's facts. A path that leads into a directory holding itself or one of its ancestors is
// refused, so no walk down the tree can go round in a circle.
#include "platform/fat/fat_volume.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/fat/fat_directory.h"

namespace velk {
namespace {

// Only a to z fold to capitals; bytes 80h to FFh must match exactly. The sizes are compared first
// because std::equal trusts b to be at least as long as a.
bool same_name_case_blind(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}

// "NAME." names the entry NAME, as DOS reads a typed name.
std::string_view without_trailing_dot(std::string_view name) {
    // One dot goes at most, so "NAME.." becomes "NAME.". The size test keeps "." whole, and ".."
    // is spared by name, since both are entries of their own in a subdirectory.
    if (name.size() > 1 && name.back() == '.' && name != "..") name.remove_suffix(1);
    return name;
}

FatResult failure(int code, std::string reason) { return FatResult{code, std::move(reason)}; }

}  // namespace

FatVolume::FatVolume(BlockDevice& device, std::unique_ptr<Geometry> geometry)
    : device_(device), geometry_(std::move(geometry)) {}

// Defined here because the header only declares Geometry, and unique_ptr needs the complete type
// to delete it.
FatVolume::~FatVolume() = default;

std::unique_ptr<FatVolume> FatVolume::mount(BlockDevice& device, const FatMountOptions& options,
                                            std::string& reason) {
    auto geometry = std::make_unique<Geometry>();
    if (!read_geometry(device, options, *geometry, reason)) return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<FatVolume>(new FatVolume(device, std::move(geometry)));
}

FatType FatVolume::type() const { return geometry_->type; }

uint32_t FatVolume::bytes_per_cluster() const { return geometry_->cluster_bytes(); }

uint32_t FatVolume::cluster_count() const { return geometry_->cluster_count; }

FatResult FatVolume::free_bytes(uint64_t& bytes) {
    // The table lives for this call alone, so the count starts with no cached or pending pieces
    // from earlier work.
    FatTable table(device_, *geometry_);
    uint32_t free = 0, lowest = 0;
    if (!table.count_free(free, lowest))
        return failure(fat_error_read_fault, "the FAT cannot be read");
    // Widened before multiplying: 200,000 clusters of 32,768 bytes are 6,553,600,000 bytes, more
    // than 32 bits hold.
    bytes = uint64_t{free} * geometry_->cluster_bytes();
    return {};
}

bool FatVolume::writable(std::string& why) const {
    if (!device_.writable(why)) return false;
    if (!geometry_->mirrored) {
        why = "one active FAT (mirroring off)";
        return false;
    }
    return true;
}

FatResult FatVolume::list_directory(uint32_t directory, FatListing& listing) {
    listing.entries.clear();
    listing.damage.clear();
    // 0 stands for the root and is no data cluster number, so it must pass before the range test.
    if (directory != 0 && !geometry_->is_data_cluster(directory))
        return failure(fat_error_path_not_found, "damaged: a directory outside the data area");
    FatTable table(device_, *geometry_);
    DirectorySlots slots(device_, *geometry_, table, directory);
    EntryDecoder decoder(*geometry_);
    // Tells a stop at the end mark from a stop at damage, since both end the loop early. Without
    // it, a directory that ends properly could not be told from a broken one.
    bool ended = false;
    bool read = slots.for_each([&](uint32_t slot, const uint8_t* bytes) {
        if (bytes[0] == dir_end_mark) {
            ended = true;
            return false;
        }
        FatEntry entry;
        // The decoder carries long-name text from slot to slot, so it must see the slots in stored
        // order, the ones that yield no entry included.
        if (decoder.take(slot, bytes, entry)) {
            entry.place.directory = directory;
            entry.place.offset = slots.slot_offset(slot);
            listing.entries.push_back(std::move(entry));
        }
        return true;
    });
    if (!ended) listing.damage = slots.damage();
    // A fault after at least one entry still counts as success, with the reason left in
    // listing.damage; callers that need the whole directory must look there.
    if (!read && listing.entries.empty()) return failure(fat_error_read_fault, slots.damage());
    return {};
}

FatResult FatVolume::find_entry(uint32_t directory, std::string_view name, FatEntry& entry) {
    FatListing listing;
    FatResult result = list_directory(directory, listing);
    if (!result.ok()) return result;
    name = without_trailing_dot(name);
    for (const FatEntry& candidate : listing.entries) {
        // A label has the volume bit without the directory bit. It appears in listings but must
        // not be opened as a file of that name.
        if ((candidate.attributes & attr_volume) && !(candidate.attributes & attr_directory))
            continue;
        // The first match in stored order wins.
        if (same_name_case_blind(candidate.name, name)) {
            entry = candidate;
            return {};
        }
    }
    return failure(fat_error_file_not_found, "file not found");
}

FatResult FatVolume::resolve_directory(const std::vector<std::string>& components,
                                       uint32_t& directory) {
    std::vector<uint32_t> trail{0};  // the directories from the root down
    for (const std::string& component : components) {
        if (component == ".") continue;
        // Answered from the trail without reading the disk: A, "..", B goes from {0, A} back to
        // {0} and on to {0, B}. At the root it changes nothing, so the trail is never empty.
        if (component == "..") {
            if (trail.size() > 1) trail.pop_back();
            continue;
        }
        FatEntry entry;
        FatResult found = find_entry(trail.back(), component, entry);
        if (!found.ok() || !(entry.attributes & attr_directory))
            return failure(fat_error_path_not_found, "path not found");
        uint32_t target = entry.first_cluster;
        // A FAT32 root also has a real cluster number. Turning it into 0 lets the trail test below
        // recognise it: with the root at cluster 2, an entry pointing at 2 is refused as an
        // ancestor.
        if (geometry_->type == FatType::fat32 && target == geometry_->root_cluster) target = 0;
        // The trail begins with 0, so a subdirectory entry whose stored first cluster is 0 is
        // refused here too.
        if (std::find(trail.begin(), trail.end(), target) != trail.end())
            return failure(fat_error_path_not_found,
                           "damaged: a directory contains itself or an ancestor");
        if (!geometry_->is_data_cluster(target))
            return failure(fat_error_path_not_found, "damaged: a directory outside the data area");
        trail.push_back(target);
    }
    directory = trail.back();
    return {};
}

// The chain's length is judged after the walk, so the sink may already have received every byte
// when a failure comes back. The caller must be ready to discard what it took.
FatResult FatVolume::read_file(const FatEntry& entry,
                               const std::function<bool(const uint8_t*, std::size_t)>& sink) {
    if (entry.size == 0) return {};
    uint32_t cluster_bytes = geometry_->cluster_bytes();
    // Rounded up: 5000 bytes in clusters of 2048 need 7047 / 2048 = 3. The sum is done in 64 bits
    // because a size near 4 GB would overflow 32.
    uint64_t needed = (uint64_t{entry.size} + cluster_bytes - 1) / cluster_bytes;
    uint64_t left = entry.size;
    std::vector<uint8_t> bytes(cluster_bytes);
    FatTable table(device_, *geometry_);
    FatResult outcome;
    uint64_t count = 0;
    ChainEnd end = table.walk(
        entry.first_cluster, needed,
        [&](uint32_t cluster) {
            // Full clusters until the last, which gives what is left: 2048, 2048, then 904 for
            // 5000 bytes.
            std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(left, cluster_bytes));
            if (!read_bytes(device_, *geometry_, geometry_->cluster_offset(cluster), bytes.data(),
                            piece)) {
                outcome = failure(fat_error_read_fault, "damaged: a cluster cannot be read");
                return false;
            }
            left -= piece;
            if (!sink(bytes.data(), piece)) {
                outcome = failure(fat_error_general_failure, "the copy failed");
                return false;
            }
            return true;
        },
        count);
    // The visitor's own reason comes first; the walk itself would report no more than that it was
    // stopped.
    if (!outcome.ok()) return outcome;
    if (left != 0 && end == ChainEnd::complete)
        return failure(fat_error_general_failure,
                       "damaged: the file's chain is shorter than its size");
    // A chain must end where the size does: one that goes on loops or is damaged.
    if (end != ChainEnd::complete) return failure(fat_error_general_failure, chain_damage(end));
    return {};
}

FatEntryFacts FatVolume::facts(const FatEntry& entry) {
    FatEntryFacts facts;
    facts.stored_name = entry.name;
    facts.long_name = entry.long_name;
    const char letters[] = {'R', 'H', 'S', 'A'};
    const uint8_t bits[] = {attr_read_only, attr_hidden, attr_system, attr_archive};
    // The two arrays run in step, so read-only plus archive gives "R--A".
    for (int i = 0; i < 4; ++i)
        facts.attribute_letters += (entry.attributes & bits[i]) ? letters[i] : '-';
    facts.first_cluster = entry.first_cluster;
    // An entry without a first cluster has no chain, so its count and space stay 0 and its damage
    // empty.
    if (entry.first_cluster != 0) {
        FatTable table(device_, *geometry_);
        uint64_t count = 0;
        // No sound chain has more clusters than the volume, so this bound ends a loop. On damage
        // the count still holds the clusters visited before it.
        ChainEnd end = table.walk(
            entry.first_cluster, geometry_->cluster_count, [](uint32_t) { return true; }, count);
        facts.cluster_count = static_cast<uint32_t>(count);
        facts.damage = chain_damage(end);
    }
    facts.space_bytes = uint64_t{facts.cluster_count} * geometry_->cluster_bytes();
    // The fields are reported as stored, without range checks: a date word of 0 gives 1980 with
    // month 0 and day 0. The time word 6B2Fh splits into 13, 25 and 15, which reads 13:25:30.
    facts.year = 1980 + (entry.date >> 9);
    facts.month = (entry.date >> 5) & 0x0F;
    facts.day = entry.date & 0x1F;
    facts.hour = entry.time >> 11;
    facts.minute = (entry.time >> 5) & 0x3F;
    facts.second = (entry.time & 0x1F) * 2;
    return facts;
}

}  // namespace velk
