// The FAT drive: the kernel's drive calls over a FAT volume, through a snapshot of the listed
// directory.
#include "platform/fat/fat_drive.h"

#include <cstring>

#include "platform/dos_match.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"

namespace velk {
namespace {

constexpr int error_no_more_files = 18;
constexpr std::size_t not_listed = static_cast<std::size_t>(-1);
constexpr uint8_t handle_magic[4] = {'V', 'F', 'S', '1'};

// Copies the views into strings of their own, so the result does not depend on the path they were
// cut from.
std::vector<std::string> owned(const std::vector<std::string_view>& parts) {
    return std::vector<std::string>(parts.begin(), parts.end());
}

// Search state layout: the mark in bytes 0 to 3, the snapshot's generation in 4 to 7, the position
// of the next match in 8 to 11. The clearing stops at search_state_drive_byte, so that byte and
// what follows it stay as they were.
void put_handle(FindRecord& record, uint32_t generation, uint32_t position) {
    std::memset(record.search_state, 0, search_state_drive_byte);
    std::memcpy(record.search_state, handle_magic, sizeof handle_magic);
    std::memcpy(record.search_state + 4, &generation, sizeof generation);
    std::memcpy(record.search_state + 8, &position, sizeof position);
}

void fill_record(FindRecord& record, const FatEntry& entry) {
    record.find_attrib = entry.attributes;
    record.find_time = entry.time;
    record.find_date = entry.date;
    record.find_size = entry.size;
    // Zero-filled and cut one byte short of the field, so the name is terminated whatever its
    // length.
    std::memset(record.find_name, 0, sizeof record.find_name);
    std::memcpy(record.find_name, entry.name.data(),
                std::min(entry.name.size(), sizeof record.find_name - 1));
}

// The directory part of an absolute path and its last component.
struct PathParts {
    std::vector<std::string> directory;
    std::string last;
};

// A null path is treated as an empty one.
PathParts split(const char* path) {
    const SplitPath s = split_last_component(path == nullptr ? "" : path);
    return PathParts{owned(parse_dos_path(s.directory).parts), std::string(s.last)};
}

// Each LF gets a CR put before it: "a\nb" becomes "a\r\nb". A null text gives an empty string.
std::string with_crlf(const char* text) {
    std::string out;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        if (*c == '\n') out.push_back('\r');
        out.push_back(*c);
    }
    return out;
}

}  // namespace

FatDrive::FatDrive(std::unique_ptr<FatVolume> volume, std::function<FatStamp()> clock)
    : volume_(std::move(volume)), clock_(std::move(clock)) {}

FatDrive::~FatDrive() = default;

// Keeps the reason for later and hands back the code, so that a caller can fail and return in one
// statement. Successful calls do not clear the text.
int FatDrive::fail(const FatResult& result) {
    error_text_ = result.reason;
    return result.dos_error;
}

int FatDrive::fail(int dos_error, const char* reason) {
    error_text_ = reason;
    return dos_error;
}

// Builds the new snapshot on the side and installs it only once there is a match. A search that
// fails or finds nothing therefore leaves the previous snapshot, and the searches running on it,
// intact. Installing a new one ends those searches, as their generation no longer fits.
int FatDrive::find_first(const char* path, uint8_t mask, FindRecord& record) {
    const PathParts parts = split(path);
    if (parts.last.empty()) return fail(fat_error_file_not_found, "");
    auto snap = std::make_unique<Snapshot>();
    FatResult result = volume_->resolve_directory(parts.directory, snap->directory);
    if (!result.ok()) return fail(result);
    FatListing listing;
    result = volume_->list_directory(snap->directory, listing);
    if (!result.ok()) return fail(result);
    snap->entries = std::move(listing.entries);
    // Runs parallel to entries; whoever adds an entry must add a flag too, as close_text does.
    snap->gone.assign(snap->entries.size(), false);
    const bool wildcards = has_wildcards(parts.last);
    const FcbName wanted = fcb_form(parts.last);
    for (std::size_t i = 0; i < snap->entries.size(); ++i) {
        const FatEntry& e = snap->entries[i];
        if (!fat_mask_admits(mask, e.attributes)) continue;
        // Wildcards are matched in the padded FCB form, while a plain name is compared as text
        // without regard to case. Both look at the short name only.
        if (wildcards ? dos_match(wanted, e.name) : equal_ignoring_case(parts.last, e.name))
            snap->matches.push_back(i);
    }
    if (snap->matches.empty()) return fail(error_no_more_files, "");
    snap->generation = ++generation_;
    snapshot_ = std::move(snap);
    fill_record(record, snapshot_->entries[snapshot_->matches[0]]);
    // Match 0 is already in the record, so the stored position is that of the match to return
    // next.
    put_handle(record, snapshot_->generation, 1);
    return 0;
}

// With three matches, find_first leaves position 1, two calls return matches 1 and 2, and position
// 3 then ends the search. A record without the mark or from an earlier snapshot ends the same way.
// These ends bypass fail(), so the stored error text is unchanged.
int FatDrive::find_next(FindRecord& record) {
    if (!snapshot_ || std::memcmp(record.search_state, handle_magic, sizeof handle_magic) != 0)
        return error_no_more_files;
    uint32_t generation = 0;
    uint32_t position = 0;
    std::memcpy(&generation, record.search_state + 4, sizeof generation);
    std::memcpy(&position, record.search_state + 8, sizeof position);
    if (generation != snapshot_->generation || position >= snapshot_->matches.size())
        return error_no_more_files;
    fill_record(record, snapshot_->entries[snapshot_->matches[position]]);
    put_handle(record, generation, position + 1);
    return 0;
}

// On success `entry` points either into the snapshot, with `index` set, or at `scratch`, with
// `index` left at not_listed. The snapshot comes first so that an action works from the record as
// it was listed. The pointer lasts only until the snapshot is replaced or grows, so it must not be
// kept between calls.
int FatDrive::locate(const char* path, FatEntry*& entry, FatEntry& scratch, std::size_t& index) {
    entry = nullptr;
    index = not_listed;
    const PathParts parts = split(path);
    if (parts.last.empty()) return fail(fat_error_file_not_found, "");
    uint32_t directory = 0;
    const FatResult result = volume_->resolve_directory(parts.directory, directory);
    if (!result.ok()) return fail(result);
    if (snapshot_ && snapshot_->directory == directory) {
        // Entries marked gone are passed over, so a name deleted and since created again is looked
        // up on the volume.
        for (std::size_t i = 0; i < snapshot_->entries.size(); ++i)
            if (!snapshot_->gone[i] &&
                equal_ignoring_case(parts.last, snapshot_->entries[i].name)) {
                entry = &snapshot_->entries[i];
                index = i;
                return 0;
            }
    }
    const FatResult found = volume_->find_entry(directory, parts.last, scratch);
    if (!found.ok()) return fail(found);
    entry = &scratch;
    return 0;
}

int FatDrive::get_attributes(const char* path, uint16_t& attributes) {
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = not_listed;
    if (const int code = locate(path, entry, scratch, index); code != 0) return code;
    attributes = entry->attributes;
    return 0;
}

int FatDrive::set_attributes(const char* path, uint16_t attributes) {
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = not_listed;
    if (const int code = locate(path, entry, scratch, index); code != 0) return code;
    // Only the low byte reaches the volume: 0x0120 is passed as 0x20.
    const FatResult result = volume_->set_attributes(*entry, static_cast<uint8_t>(attributes));
    return result.ok() ? 0 : fail(result);
}

int FatDrive::delete_file(const char* path) {
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = not_listed;
    if (const int code = locate(path, entry, scratch, index); code != 0) return code;
    const FatResult result = volume_->delete_file(*entry);
    if (!result.ok()) return fail(result);
    // The entry is flagged and not erased, because matches holds indexes into entries and removing
    // one would shift those after it. An entry found through scratch has no flag to set.
    if (index != not_listed) snapshot_->gone[index] = true;
    return 0;
}

int FatDrive::disk_free(DiskFigures& figures) {
    uint64_t free = 0;
    const FatResult result = volume_->free_bytes(free);
    if (!result.ok()) return fail(result);
    // The figures are filled in only after the count succeeded; on failure the caller's values
    // stay.
    figures.cluster_bytes = volume_->bytes_per_cluster();
    figures.free_bytes = free;
    return 0;
}

// Gives 0 for a failed lookup, a directory and a volume label as well as for an empty file, so the
// result alone cannot tell these apart.
uint64_t FatDrive::file_length(const char* path) {
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = not_listed;
    if (locate(path, entry, scratch, index) != 0) return 0;
    return (entry->attributes & (attr_directory | attr_volume)) != 0 ? 0 : entry->size;
}

long FatDrive::read_text_file(const char* path, char* buffer, std::size_t capacity) {
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = not_listed;
    // A capacity of 0 is refused first, since even an empty text needs one byte for its
    // terminator.
    if (capacity == 0 || locate(path, entry, scratch, index) != 0) return -1;
    if ((entry->attributes & (attr_directory | attr_volume)) != 0) return -1;
    // CR LF arrives as LF; a CR before anything else stays.
    std::size_t out = 0;
    // Kept outside the callback so that a CR at the end of one piece still pairs with an LF at the
    // start of the next.
    bool after_cr = false;
    const auto put = [&](char c) {
        // One byte is always held back for the terminator; characters beyond that are dropped.
        if (out + 1 < capacity) buffer[out++] = c;
    };
    const FatEntry listed = *entry;
    const FatResult result = volume_->read_file(listed, [&](const uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(data[i]);
            // A CR is held until the next character is known. "a\r\nb" comes out as "a\nb"; in
            // "a\r\r\n" the first CR is written when the second arrives, and the second disappears
            // into the LF.
            if (after_cr && c != '\n') put('\r');
            after_cr = c == '\r';
            if (!after_cr) put(c);
        }
        // Ends the read once the buffer is full.
        return out + 1 < capacity;
    });
    // A CR that ends the file has no successor to release it, so it is written here.
    if (after_cr) put('\r');
    buffer[out] = '\0';
    // Stopping the read on a full buffer may itself come back as a failed result. A failure
    // therefore counts only while there was still room; otherwise the text is returned cut to the
    // capacity.
    if (!result.ok() && out + 1 < capacity) {
        fail(result);
        return -1;
    }
    return static_cast<long>(out);
}

// Returns an index into writers_, 0 or higher, or the negated DOS error. Nothing is written to the
// volume here: the text gathers in memory and close_text stores it in one go.
TextHandle FatDrive::open_text_write(const char* path) {
    const PathParts parts = split(path);
    Writer writer;
    // On a disk that may not be changed the file is refused at once, not only at its close.
    if (std::string why; !volume_->writable(why))
        return -fail(fat_error_access_denied, "Access denied");
    FatRawName raw{};
    // The converted name is not used further; the call only refuses a name that has no short form
    // before any text is collected.
    if (!fat_short_name(parts.last, raw)) return -fail(fat_error_path_not_found, "");
    FatResult result = volume_->resolve_directory(parts.directory, writer.directory);
    if (!result.ok()) return -fail(result);
    FatEntry existing;
    result = volume_->find_entry(writer.directory, parts.last, existing);
    // Only an entry that was found can refuse the name; when the lookup fails, opening goes on.
    if (result.ok() && (existing.attributes & (attr_read_only | attr_directory | attr_volume)))
        return -fail(fat_error_access_denied, "Access denied");
    writer.name = parts.last;
    writers_.push_back(std::move(writer));
    return static_cast<TextHandle>(writers_.size() - 1);
}

void FatDrive::write_text(TextHandle handle, const char* text) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers_.size()) return;
    // The reference is taken anew in each call, because opening another writer can move the
    // vector's contents.
    Writer& w = writers_[static_cast<std::size_t>(handle)];
    if (w.open) w.contents += with_crlf(text);
}

int FatDrive::close_text(TextHandle handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers_.size())
        return fail(fat_error_file_not_found, "");
    Writer& w = writers_[static_cast<std::size_t>(handle)];
    if (!w.open) return fail(fat_error_file_not_found, "");
    // Closed before the write is tried, so a failed write cannot be repeated through the same
    // handle.
    w.open = false;
    FatEntry written;
    const FatResult result =
        volume_->write_file(w.directory, w.name, w.contents, clock_(), &written);
    // The writer stays in writers_ to keep the other handles' indexes valid; swapping with an
    // empty string releases its text, which clear() need not do.
    std::string().swap(w.contents);
    if (!result.ok()) return fail(result);
    // The listed directory now holds the new entry: an action on it goes through this record.
    if (snapshot_ && snapshot_->directory == w.directory) {
        bool replaced = false;
        for (std::size_t i = 0; i < snapshot_->entries.size(); ++i)
            if (!snapshot_->gone[i] &&
                equal_ignoring_case(snapshot_->entries[i].name, written.name)) {
                snapshot_->entries[i] = written;
                replaced = true;
            }
        if (!replaced) {
            // The new entry is not added to matches, so a search in progress does not return it,
            // but locate finds it.
            snapshot_->entries.push_back(written);
            snapshot_->gone.push_back(false);
        }
    }
    return 0;
}

// Starts at the root, directory 0, and follows one component at a time. `entered` gets the names
// as stored on the volume and not as typed, and is set only on success. Lookup and listing
// failures are reported as path not found, with the volume's reason kept as the text.
int FatDrive::enter_directory(const char* path, std::string& entered) {
    const DosPath parsed = parse_dos_path(path == nullptr ? "" : path);
    uint32_t directory = 0;
    std::string spelled;
    for (std::string_view part : parsed.parts) {
        FatEntry entry;
        const FatResult result = volume_->find_entry(directory, part, entry);
        if (!result.ok()) return fail(fat_error_path_not_found, result.reason.c_str());
        if ((entry.attributes & attr_directory) == 0 || (entry.attributes & attr_volume) != 0)
            return fail(fat_error_path_not_found, "");
        directory = entry.first_cluster;
        spelled += "\\" + entry.name;
    }
    // The root itself, and every directory on the way, must be readable to be entered.
    FatListing listing;
    const FatResult result = volume_->list_directory(directory, listing);
    if (!result.ok()) return fail(fat_error_path_not_found, result.reason.c_str());
    entered = spelled.empty() ? "\\" : spelled;
    return 0;
}

int FatDrive::copy_file(const char* path, ByteSink& sink) {
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = not_listed;
    if (const int code = locate(path, entry, scratch, index); code != 0) return code;
    // Checked before the sink is started, so a directory or volume label never begins a copy.
    if ((entry->attributes & (attr_directory | attr_volume)) != 0)
        return fail(fat_error_access_denied, "");
    if (!sink.start(entry->name)) return fail(fat_error_write_fault, "the copy could not be made");
    // The read uses its own copy of the record, independent of the snapshot that `entry` may point
    // into.
    const FatEntry listed = *entry;
    const FatResult result = volume_->read_file(
        listed, [&](const uint8_t* data, std::size_t n) { return sink.put(data, n); });
    return result.ok() ? 0 : fail(result);
}

}  // namespace velk
