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

void fill_record(FindRecord& record, const HostSnapshot& snap, std::size_t entry) {
    const EntryProperties& p = snap.props[entry];
    record.find_attrib = p.attrib;
    record.find_time = p.time;
    record.find_date = p.date;
    record.find_size = p.size;
    std::memset(record.find_name, 0, sizeof record.find_name);
    std::memcpy(record.find_name, snap.dos_names[entry].c_str(),
                std::min(snap.dos_names[entry].size(), sizeof record.find_name - 1));
}

// '.' and '..' are directories even when they cannot be examined, so the user can go back.
EntryProperties dot_entry(const char* name, const struct stat* st) {
    EntryProperties p;
    if (st != nullptr) p = properties_of(name, *st, nullptr);
    p.attrib = static_cast<uint8_t>(attr_directory | (p.attrib & attr_read_only));
    p.size = 0;
    return p;
}

void add_entry(HostSnapshot& snap, std::string host, std::string dos, const EntryProperties& p) {
    snap.host_names.push_back(std::move(host));
    snap.dos_names.push_back(std::move(dos));
    snap.props.push_back(p);
}

// A pattern whose every field position is '?' ("*.*", "????????.???") matches every name.
bool matches_every_name(const FcbName& pattern) {
    return std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == '?'; });
}

}  // namespace

int HostDos::find_first(const char* pattern, uint8_t mask, FindRecord& record) {
    if (pattern == nullptr) return dos_file_not_found;
    const SplitPath split = split_last_component(pattern);
    if (split.last.empty()) return dos_file_not_found;
    const DosPath dir = parse_dos_path(split.directory);
    std::vector<std::string> host, dos;
    if (!base_host_parts(dir, host) || !resolve_components(host, dir.parts) || !dos_form(host, dos))
        return dos_path_not_found;

    auto snap = std::make_unique<HostSnapshot>();
    snap->host_path = host_path_of(host);
    snap->dos_path = join_dos_path('C', dos);
    snap->dos_parts = std::move(dos);
    snap->dir_fd = open(snap->host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (snap->dir_fd < 0) return dos_path_not_found;

    if (!host.empty()) {
        struct stat self {
        }, parent{};
        const bool self_ok = fstat(snap->dir_fd, &self) == 0;
        host.pop_back();
        const bool parent_ok = stat(host_path_of(host).c_str(), &parent) == 0;
        add_entry(*snap, ".", ".", dot_entry(".", self_ok ? &self : nullptr));
        add_entry(*snap, "..", "..", dot_entry("..", parent_ok ? &parent : nullptr));
    }
    // An unreadable directory holds only '.' and '..'.
    std::vector<std::string> names;
    list_directory(snap->dir_fd, names);
    std::vector<std::string> short_names = make_short_names(names);
    snap->reserve(snap->host_names.size() + names.size());
    FatTimePacker packer;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EntryProperties p;
        if (examine_entry(snap->dir_fd, names[i].c_str(), p, &packer) == Examined::vanished)
            continue;
        add_entry(*snap, std::move(names[i]), std::move(short_names[i]), p);
    }
    // Nothing is deleted or written through the snapshot yet.
    snap->gone.assign(snap->host_names.size(), false);
    snap->own.assign(snap->host_names.size(), false);

    const auto admits = [&](std::size_t i) {
        return !snap->dos_names[i].empty() && find_mask_admits(snap->props[i].attrib, mask);
    };
    if (has_wildcards(split.last)) {
        const FcbName wanted = fcb_form(split.last);
        const bool every = matches_every_name(wanted);
        for (std::size_t i = 0; i < snap->host_names.size(); ++i)
            if (admits(i) && (every || dos_match(wanted, snap->dos_names[i])))
                snap->matches.push_back(i);
    } else {
        const std::size_t i = find_component(split.last, snap->host_names, snap->dos_names);
        if (i != no_component && admits(i)) snap->matches.push_back(i);
    }
    if (snap->matches.empty()) return dos_no_more_files;

    snap->generation = ++generation_;
    snapshot_ = std::move(snap);
    fill_record(record, *snapshot_, snapshot_->matches[0]);
    put_handle(record, snapshot_->generation, 1);
    return 0;
}

int HostDos::find_next(FindRecord& record) {
    if (!snapshot_ || std::memcmp(record.search_state, handle_magic, 4) != 0)
        return dos_no_more_files;
    uint64_t generation = 0;
    uint32_t position = 0;
    std::memcpy(&generation, record.search_state + 4, sizeof generation);
    std::memcpy(&position, record.search_state + 12, sizeof position);
    if (generation != snapshot_->generation || position >= snapshot_->matches.size())
        return dos_no_more_files;
    fill_record(record, *snapshot_, snapshot_->matches[position]);
    put_handle(record, generation, position + 1);
    return 0;
}

}  // namespace velk
