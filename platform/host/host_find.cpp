// Find first and find next over a snapshot of the listed directory: its handle, its DOS path,
// and each entry's DOS name, host name, properties and identity. Wildcards match the DOS
// names in the host's directory order, '.' and '..' first (the root has neither).
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/dos_errors.h"
#include "platform/dos_match.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

constexpr uint8_t handle_magic[4] = {'V', 'H', 'S', '1'};

void put_handle(FindRecord& record, uint64_t generation, uint32_t position) {
    std::memset(record.search_state, 0, sizeof record.search_state);
    std::memcpy(record.search_state, handle_magic, 4);
    std::memcpy(record.search_state + 4, &generation, sizeof generation);
    std::memcpy(record.search_state + 12, &position, sizeof position);
}

void fill_record(FindRecord& record, HostSnapshot& snap, std::size_t entry) {
    const EntryProperties& p = *snap.props(entry);
    record.find_attrib = p.attrib;
    record.find_time = p.time;
    record.find_date = p.date;
    record.find_size = p.size;
    std::memset(record.find_name, 0, sizeof record.find_name);
    const std::string_view dos = snap.dos_name(entry);
    std::memcpy(record.find_name, dos.data(), std::min(dos.size(), sizeof record.find_name - 1));
}

// '.' and '..' are directories even when they cannot be examined, so the user can go back.
EntryProperties dot_entry(const char* name, const struct stat* st) {
    EntryProperties p;
    if (st != nullptr) p = properties_of(name, *st, nullptr);
    p.attrib = static_cast<uint8_t>(attr_directory | (p.attrib & attr_read_only));
    p.size = 0;
    return p;
}

// A pattern whose every field position is '?' ("*.*", "????????.???") matches every name.
bool matches_every_name(const FcbName& pattern) {
    return std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == '?'; });
}

}  // namespace

int HostDos::find_first(const char* pattern, uint8_t mask, FindRecord& record) {
    if (pattern == nullptr) return fail(dos_file_not_found, "File not found");
    const SplitPath split = split_last_component(pattern);
    if (split.last.empty()) return fail(dos_file_not_found, "File not found");
    auto snap = std::make_unique<HostSnapshot>();
    if (!open_directory_of(split.directory, *snap))
        return fail(dos_path_not_found, "Path not found");

    if (!snap->dos_parts.empty()) {
        struct stat self {
        }, parent{};
        const bool self_ok = fstat(snap->dir_fd, &self) == 0;
        const bool parent_ok = fstatat(snap->dir_fd, "..", &parent, 0) == 0;
        snap->dots = 2;
        snap->dot_props = {dot_entry(".", self_ok ? &self : nullptr),
                           dot_entry("..", parent_ok ? &parent : nullptr)};
    }
    if (has_wildcards(split.last)) {
        // An unreadable directory holds only '.' and '..'. The entries are examined only
        // when find next reaches them; the names are all read, since the aliases need them
        // all. Wildcards are matched as find next walks the entries.
        NameList names;
        list_names(snap->dir_fd, names);
        snap->names->name_all(std::move(names), snap->ids);
        snap->wanted = fcb_form(split.last);
        snap->every = matches_every_name(snap->wanted);
    } else {
        // A plain name is one entry: looked up by the path rules and named alone, so that a
        // large directory is read once by name and not aliased whole.
        snap->by_name = true;
        std::string host;
        if (split.last == "." || split.last == "..") {
            if (snap->dots != 0) snap->single = split.last == "." ? 0 : 1;
        } else if (resolve_in(snap->dir_fd, snap->names, split.last, host)) {
            DirectoryNames::Id id = snap->names->find_host(host);
            if (id == DirectoryNames::none) {
                NameList names;
                if (list_names(snap->dir_fd, names)) snap->names->name_one(names, host);
                id = snap->names->find_host(host);
            }
            if (id != DirectoryNames::none) {
                snap->ids.push_back(id);
                snap->single = snap->dots;
            }
        }
    }
    snap->flags.assign(snap->ids.size(), 0);
    snap->build_index();
    snap->mask = mask;
    snap->generation = ++generation_;
    snapshot_ = std::move(snap);
    if (first_listed_.fd < 0) first_listed_.fd = fcntl(snapshot_->dir_fd, F_DUPFD_CLOEXEC, 0);
    if (first_listed_.dos.empty()) {
        first_listed_.dos = snapshot_->dos_path;
        first_listed_.host = snapshot_->host_path;
    }
    record.search_state[0] = 0;
    std::memcpy(record.search_state, handle_magic, 4);
    put_handle(record, snapshot_->generation, 0);
    if (find_next(record) != 0) return fail(dos_no_more_files, "No files found");
    return 0;
}

int HostDos::find_next(FindRecord& record) {
    if (!snapshot_ || std::memcmp(record.search_state, handle_magic, 4) != 0)
        return dos_no_more_files;
    uint64_t generation = 0;
    uint32_t position = 0;
    std::memcpy(&generation, record.search_state + 4, sizeof generation);
    std::memcpy(&position, record.search_state + 12, sizeof position);
    if (generation != snapshot_->generation) return dos_no_more_files;
    HostSnapshot& snap = *snapshot_;
    // Each entry is examined as it is reached: one removed before that is skipped.
    const std::size_t end = snap.by_name ? 1 : snap.size();
    for (; position < end; ++position) {
        const std::size_t entry = snap.by_name ? snap.single : position;
        if (entry == no_component) continue;
        if (!snap.by_name) {
            const std::string_view dos = snap.dos_name(entry);
            if (dos.empty() || !(snap.every || dos_match(snap.wanted, dos))) continue;
        }
        if (!snap.examine(entry, &snap.packer)) continue;
        if (!find_mask_admits(snap.props(entry)->attrib, snap.mask)) continue;
        fill_record(record, snap, entry);
        put_handle(record, generation, position + 1);
        return 0;
    }
    put_handle(record, generation, position);
    return dos_no_more_files;
}

}  // namespace velk
