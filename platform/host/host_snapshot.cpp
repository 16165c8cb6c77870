// The snapshot of a listed directory: its entries by their ids among the directory's given
// names, examined only when find next reaches them, and found by DOS or host name through
// indexes rather than by a walk over the entries.
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/host/host_internal.h"

namespace velk {
namespace {

// Uses one numbering for entries: positions below `dots` are "." and "..", listed entries follow
// and reach their names through `ids`, and own files start at size(). The accessors split an index
// in that order. examine fills `examined` on demand and marks entries that vanished, which find
// then passes over. build_index must run once `ids` is filled and before find, since entry_of
// reads its table; the index by case-folded hash is made inside find.
std::size_t case_hash(std::string_view name) { return std::hash<std::string>{}(upper_ascii(name)); }

}  // namespace

// Keyed by device and inode, so a directory reached by two paths shares its names. The names are
// held by pointer, so the reference stays good while `books_` grows.
DirectoryNames& NameBook::of(dev_t dev, ino_t ino) {
    std::unique_ptr<DirectoryNames>& book = books_[{dev, ino}];
    if (!book) book = std::make_unique<DirectoryNames>();
    return *book;
}

DirectoryNames* NameBook::of_fd(int dir_fd) {
    struct stat st {};
    if (fstat(dir_fd, &st) != 0) return nullptr;
    return &of(st.st_dev, st.st_ino);
}

std::string_view HostSnapshot::host_name(std::size_t entry) const {
    if (entry < dots) return entry == 0 ? "." : "..";
    if (is_own_file(entry)) return own_files[entry - size()].host_name;
    const DirectoryNames::Id id = ids[entry - dots];
    return id == DirectoryNames::none ? std::string_view() : names->host(id);
}

std::string_view HostSnapshot::dos_name(std::size_t entry) const {
    if (entry < dots) return host_name(entry);
    if (is_own_file(entry)) return own_files[entry - size()].dos_name;
    const DirectoryNames::Id id = ids[entry - dots];
    return id == DirectoryNames::none ? std::string_view() : names->dos(id);
}

// Flags on "." and ".." are ignored, and an own file keeps only `gone`; other flags for it are
// dropped.
void HostSnapshot::set(std::size_t entry, Flag flag, bool on) {
    if (entry < dots) return;
    if (is_own_file(entry)) {
        if (flag == gone) own_files[entry - size()].gone = on;
        return;
    }
    uint8_t& f = flags[entry - dots];
    f = static_cast<uint8_t>(on ? (f | flag) : (f & ~flag));
}

EntryProperties* HostSnapshot::props(std::size_t entry) {
    if (entry < dots) return &dot_props[entry];
    if (is_own_file(entry)) return &own_files[entry - size()].props;
    // Null means that the entry was not examined yet or had vanished when it was.
    const auto at = examined.find(entry);
    return at == examined.end() ? nullptr : &at->second;
}

bool HostSnapshot::examine(std::size_t entry, FatTimePacker* packer) {
    if (props(entry) != nullptr) return !has(entry, vanished);
    EntryProperties p;
    const std::string name(host_name(entry));
    // Only a vanished entry counts as a failure; with other results the properties are stored and
    // the entry stays. Nothing is stored for a vanished one, so a later call examines it again.
    if (examine_entry(dir_fd, name.c_str(), p, packer) == Examined::vanished) {
        set(entry, vanished, true);
        return false;
    }
    examined.emplace(entry, p);
    return true;
}

void HostSnapshot::build_index() {
    // Turns ids into positions: with five names and `ids` {4, 1}, slot 4 holds 0, slot 1 holds 1
    // and the rest hold -1, for names without an entry in this listing.
    entry_of_id_.assign(names->size(), static_cast<uint32_t>(-1));
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] != DirectoryNames::none) entry_of_id_[ids[k]] = static_cast<uint32_t>(k);
}

std::size_t HostSnapshot::entry_of(DirectoryNames::Id id) {
    if (id == DirectoryNames::none) return no_component;
    // Names given in the directory since the listing (by another route) are no entries of it.
    if (id >= entry_of_id_.size()) return no_component;
    const uint32_t k = entry_of_id_[id];
    return k == static_cast<uint32_t>(-1) ? no_component : dots + k;
}

std::size_t HostSnapshot::find(std::string_view component) {
    const auto counts = [&](std::size_t e) {
        return e != no_component && !has(e, gone) && !has(e, vanished);
    };
    // A DOS name given during the run names its entry, or nothing once that entry is gone.
    if (const DirectoryNames::Id id = names->find_dos(component); id != DirectoryNames::none) {
        const std::size_t e = entry_of(id);
        return counts(e) ? e : no_component;
    }
    // Unlike a DOS name, a host name whose entry no longer counts does not end the search.
    if (const std::size_t e = entry_of(names->find_host(component)); counts(e)) return e;
    for (std::size_t k = 0; k < own_files.size(); ++k)
        if (!own_files[k].gone && (own_files[k].host_name == component ||
                                   equal_ignoring_case(own_files[k].dos_name, component)))
            return size() + k;
    if (by_case_.empty() && !ids.empty()) {
        by_case_.reserve(ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (ids[k] != DirectoryNames::none)
                by_case_.emplace_back(case_hash(names->host(ids[k])), static_cast<uint32_t>(k));
        std::sort(by_case_.begin(), by_case_.end());
    }
    const std::size_t wanted = case_hash(component);
    std::size_t best = no_component;
    // Position 0 is the smallest second value, so the bound lands on the first pair with this
    // hash.
    auto at = std::lower_bound(by_case_.begin(), by_case_.end(), std::pair(wanted, uint32_t{0}));
    for (; at != by_case_.end() && at->first == wanted; ++at) {
        const std::size_t e = dots + at->second;
        // Different names can share a hash, so the names are compared too. Among matches the
        // lowest in byte order wins: "README" before "Readme".
        if (counts(e) && equal_ignoring_case(host_name(e), component) &&
            (best == no_component || host_name(e) < host_name(best)))
            best = e;
    }
    return best;
}

bool HostSnapshot::still_holds(std::size_t entry, const HostIdentity& now) {
    // A file that the program wrote has a new identity, so comparing it with the listed one would
    // reject it.
    if (is_own_file(entry) || has(entry, own)) return true;
    const EntryProperties* p = props(entry);
    return p != nullptr && p->identity.same_as(now);
}

}  // namespace velk
