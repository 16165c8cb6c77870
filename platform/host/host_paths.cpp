// Drive C: over the host root: DOS paths resolved to host names component by component, the
// DOS form (short names) of host directories, and the current, change-directory and full-path
// services.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos_errors.h"
#include "platform/dos_match.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {

// Takes the first `count` parts, or all of them when there are fewer, each behind a slash; no
// parts give "/". With {"usr", "lib"} and a count of 1 the result is "/usr", which is how dos_form
// gets the directory that holds the part at index 1.
std::string host_path_of(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < parts.size() && i < count; ++i) path += "/" + parts[i];
    return path.empty() ? "/" : path;
}

namespace {

// Reads the names from `fd`, a directory open for reading, and closes it. The records are
// read straight from the kernel, a buffer at a time, and the names kept in one block.
bool read_names(int fd, NameList& list) {
    // Aligned for dirent64 because the records are read in place through a cast pointer.
    alignas(dirent64) char buffer[32768];
    // A directory's size is at least the bytes of its names on the usual filesystems: a
    // first guess at the block, grown when it falls short.
    struct stat st {};
    // The guess is capped at 64 MiB (1 << 26), so that a huge reported size does not turn into one
    // huge allocation. An unknown or zero size starts at 4096 bytes.
    std::size_t capacity =
        fstat(fd, &st) == 0 && st.st_size > 0
            ? std::min<std::size_t>(static_cast<std::size_t>(st.st_size), 1 << 26)
            : 4096;
    // The block is left uninitialised; only its first `used` bytes ever hold names.
    list.text = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t used = 0;
    std::vector<uint32_t> starts;  // each name runs to the next one's start
    ssize_t got = 0;
    while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t k = 0; k < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + k);
            // Stepped on before the test below, so that its `continue` goes to the next record
            // instead of meeting the same one again.
            k += e->d_reclen;
            // A record without an inode is a deleted entry, skipped as readdir skips it.
            if (e->d_ino == 0 || std::strcmp(e->d_name, ".") == 0 ||
                std::strcmp(e->d_name, "..") == 0)
                continue;
            const std::size_t length = std::strlen(e->d_name);
            // Growth at least doubles the block, and takes more when a single name needs it. With
            // 4096 bytes, 4090 used and a name of 10, the choice is between 8192 and 4100, so
            // 8192.
            if (used + length > capacity) {
                const std::size_t grown = std::max<std::size_t>(2 * capacity, used + length);
                auto text = std::make_unique_for_overwrite<char[]>(grown);
                std::memcpy(text.get(), list.text.get(), used);
                list.text = std::move(text);
                capacity = grown;
            }
            // Copied without the terminating null: a name's length comes from the starts, and the
            // last name ends at `used`.
            std::memcpy(list.text.get() + used, e->d_name, length);
            starts.push_back(static_cast<uint32_t>(used));
            used += length;
        }
    }
    ::close(fd);
    // The names read so far are handed over even after a read error; only the result tells a
    // complete list (0, the end) from a broken-off one (negative).
    list.starts = std::move(starts);
    list.used = used;
    return got == 0;
}

}  // namespace

// Reads through a descriptor of its own, so `dir_fd` stays open, may be an O_PATH handle, which
// cannot be read itself, and each listing starts at the first entry. read_names closes that
// descriptor. When none can be opened, the list is empty and the result false.
bool list_names(int dir_fd, NameList& list) {
    list = NameList{};
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        // A directory that may be read but not searched: its names can be listed all the same.
        const std::string again = "/proc/self/fd/" + std::to_string(dir_fd);
        // Looking up "." needs search permission in the directory; this route reopens the
        // directory behind the handle without looking anything up inside it, so read permission is
        // enough.
        fd = open(again.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return fd >= 0 && read_names(fd, list);
}

// The names are copied into strings that outlive the list's block. After a read error `names`
// holds the part that was read, so the result has to be checked before relying on a name being
// absent.
bool list_directory(int dir_fd, std::vector<std::string>& names) {
    NameList list;
    const bool ok = list_names(dir_fd, list);
    names.clear();
    names.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) names.emplace_back(list[i]);
    return ok;
}

bool list_directory(const std::string& host_path, std::vector<std::string>& names) {
    names.clear();
    // An O_PATH handle is enough here, since list_names opens the directory again for reading.
    const int fd = open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = list_directory(fd, names);
    ::close(fd);
    return ok;
}

// Splits the working directory into its names: "/usr/lib" gives {"usr", "lib"} and "/" gives none.
// On failure `parts` is left as it was.
bool current_host_parts(std::vector<std::string>& parts) {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means only that the buffer is too small, so it is doubled (256, 512, ...).
        // Another error, such as a removed working directory, would not go away with more room.
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    if (buffer[0] != '/') return false;  // "(unreachable)" and the like
    parts.clear();
    std::string_view rest(buffer.c_str());
    std::size_t start = 0;
    // Runs one step past the end so that the last name, which has no slash behind it, is added
    // too. Empty stretches, like the one before the first slash, are dropped by `i > start`.
    for (std::size_t i = 0; i <= rest.size(); ++i)
        if (i == rest.size() || rest[i] == '/') {
            if (i > start) parts.emplace_back(rest.substr(start, i - start));
            start = i + 1;
        }
    return true;
}

// Gives the host directory that resolve_components starts from: the root, as no parts, for an
// absolute path, and the working directory for a relative one. Drive 0 is treated like C.
bool base_host_parts(const DosPath& path, std::vector<std::string>& parts) {
    if (path.drive != 0 && path.drive != 'C') return false;
    if (path.absolute) {
        parts.clear();
        return true;
    }
    return current_host_parts(parts);
}

// Tries, in this order, a DOS name already on record, the exact host name, a match ignoring case,
// and last the names given out for the whole listing. With `names` null only the two middle steps
// are made. `host_name` counts only when the result is true.
bool resolve_in(int fd, DirectoryNames* names, std::string_view component, std::string& host_name) {
    struct stat st {};
    if (names != nullptr) {
        if (const DirectoryNames::Id id = names->find_dos(component); id != DirectoryNames::none) {
            // A recorded DOS name settles the matter: if its host entry is gone the lookup fails,
            // rather than falling through to a different file. Links are not followed, so a
            // dangling one still counts as present.
            host_name = names->host(id);
            return fstatat(fd, host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        }
    }
    const std::string exact(component);
    // A slash in the component would let fstatat walk out of this directory, so such a name is
    // never tried as it stands.
    if (exact.find('/') == std::string::npos &&
        fstatat(fd, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        host_name = exact;
        return true;
    }
    std::vector<std::string> list;
    if (!list_directory(fd, list)) return false;
    const std::string* best = nullptr;
    // Of several names differing only in case the smallest in byte order wins, so the result does
    // not depend on the order of the listing: "readme" finds "README" before "ReadMe".
    for (const std::string& name : list)
        if (equal_ignoring_case(name, component) && (best == nullptr || name < *best)) best = &name;
    if (best != nullptr) {
        host_name = *best;
        return true;
    }
    if (names == nullptr) return false;
    // The component may be a DOS name that has not been given out yet, so the whole listing is
    // named first and the record asked once more.
    std::vector<DirectoryNames::Id> ids;
    names->name_all(list, ids);
    const DirectoryNames::Id id = names->find_dos(component);
    if (id == DirectoryNames::none) return false;
    host_name = names->host(id);
    return true;
}

bool resolve_name(NameBook& book, const std::string& dir_host_path, std::string_view component,
                  std::string& host_name) {
    const int fd = open(dir_host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool found = resolve_in(fd, book.of_fd(fd), component, host_name);
    ::close(fd);
    return found;
}

// `parts` is both the starting directory and the result; after a failure it may be left partly
// changed. ".." takes away the last name without asking the filesystem, so behind a link it leads
// back to where the link stands, and at the root it does nothing.
bool resolve_components(NameBook& book, std::vector<std::string>& parts,
                        const std::vector<std::string_view>& components) {
    for (std::string_view c : components) {
        if (c == ".") continue;
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        std::string name;
        // Each name is looked up in the directory reached so far, so the components must be taken
        // in order.
        if (!resolve_name(book, host_path_of(parts), c, name)) return false;
        parts.push_back(std::move(name));
    }
    return true;
}

// Works out each part's DOS name within the directory formed by the parts before it. On success
// `dos_parts` has as many entries as `host_parts`; on failure it holds only those done before.
bool dos_form(NameBook& book, const std::vector<std::string>& host_parts,
              std::vector<std::string>& dos_parts) {
    dos_parts.clear();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < host_parts.size(); ++i) {
        const int fd = open(host_path_of(host_parts, i).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        DirectoryNames* given = fd >= 0 ? book.of_fd(fd) : nullptr;
        std::string dos;
        if (given != nullptr) {
            // The directory is read only when the name has no DOS form on record. If it cannot be
            // read, `given` is cleared to send the name to the plain 8.3 case below.
            if (const DirectoryNames::Id id = given->find_host(host_parts[i]);
                id != DirectoryNames::none)
                dos = given->dos(id);
            else if (list_directory(fd, names))
                dos = given->name_one(names, host_parts[i]);
            else
                given = nullptr;
        }
        if (fd >= 0) ::close(fd);
        if (given == nullptr) {
            // Inside a directory that cannot be read only a plain 8.3 name is known.
            dos = upper_ascii(host_parts[i]);
            if (!is_valid_short_name(dos)) return false;
        }
        // One part without a DOS name fails the whole path, rather than leaving a gap in it.
        if (dos.empty()) return false;
        dos_parts.push_back(std::move(dos));
    }
    return true;
}

// The capacity includes the terminating null, so a text of 3 characters needs 4. A text that does
// not fit leaves the buffer untouched.
bool copy_fitting(const std::string& text, char* buffer, std::size_t capacity) {
    if (text.size() + 1 > capacity) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Derived afresh from the process's working directory, without `here_`; this is what here_dos
// falls back on.
bool current_dos_directory(NameBook& book, std::string& out) {
    std::vector<std::string> host, dos;
    if (!current_host_parts(host) || !dos_form(book, host, dos)) return false;
    out = join_dos_path('C', dos);
    return true;
}

// Compares device and inode, not paths. On a mismatch, or when either cannot be examined, handle
// and both paths are dropped together, so that they never describe different directories.
void HostDos::check_here() {
    // The handle counts only while the working directory is still the one it holds.
    struct stat held {
    }, now{};
    if (here_.fd >= 0 && (fstat(here_.fd, &held) != 0 || stat(".", &now) != 0 ||
                          held.st_dev != now.st_dev || held.st_ino != now.st_ino)) {
        ::close(here_.fd);
        here_.fd = -1;
        here_.dos.clear();
        here_.host.clear();
    }
}

// The recorded form comes first, once check_here has confirmed it. A form worked out by the
// fallback is not stored in `here_`.
bool HostDos::here_dos(std::string& out) {
    check_here();
    if (!here_.dos.empty()) {
        out = here_.dos;
        return true;
    }
    return current_dos_directory(*book_, out);
}

// Takes over `fd`: it is closed when the move fails and kept in `here_` when it succeeds. A
// negative `fd` is reported through errno, so nothing that changes errno may come between the
// failed open and this call.
int HostDos::move_here(int fd, std::string dos, std::string host) {
    if (fd < 0) return fail_errno(dos_path_not_found, errno);
    if (fchdir(fd) != 0) {
        // Saved because close may change errno.
        const int error = errno;
        ::close(fd);
        return fail_errno(dos_path_not_found, error);
    }
    // The old handle is given up only after the move has succeeded, so a failed one leaves `here_`
    // as it was.
    if (here_.fd >= 0) ::close(here_.fd);
    here_.fd = fd;
    here_.dos = std::move(dos);
    here_.host = std::move(host);
    return 0;
}

// Builds an absolute DOS path from the text alone, without checking that it exists: with C:\WORK
// current, "..\DATA" gives C:\DATA. The result serves for comparison with the paths of directories
// already held.
bool HostDos::lexical_dos(const DosPath& dir, std::string& out) {
    if (dir.drive != 0 && dir.drive != 'C') return false;
    check_here();
    std::vector<std::string> base;
    if (!dir.absolute) {
        std::string here;
        if (!here_dos(here)) return false;
        for (std::string_view part : parse_dos_path(here).parts) base.emplace_back(part);
    }
    out = join_dos_path('C', apply_dots(base, dir.parts));
    return true;
}

// Returns a duplicate handle that the caller must close, or -1 when no held directory has this
// path. `into` receives the paths and parts only, and only on success; its `dir_fd` is left for
// the caller to set.
int HostDos::held_directory(const std::string& dos, HostSnapshot* into) {
    int fd = -1;
    if (snapshot_ && equal_ignoring_case(dos, snapshot_->dos_path)) {
        fd = fcntl(snapshot_->dir_fd, F_DUPFD_CLOEXEC, 0);
        if (into != nullptr && fd >= 0) {
            into->host_path = snapshot_->host_path;
            into->dos_path = snapshot_->dos_path;
            into->dos_parts = snapshot_->dos_parts;
        }
        return fd;
    }
    const HeldDirectory* held = nullptr;
    // The first match wins, so the current directory's record goes before the first listed and the
    // starting one.
    for (const HeldDirectory* d : {&here_, &first_listed_, &start_})
        if (d->fd >= 0 && equal_ignoring_case(dos, d->dos)) {
            held = d;
            break;
        }
    if (held == nullptr) return -1;
    fd = fcntl(held->fd, F_DUPFD_CLOEXEC, 0);
    if (into != nullptr && fd >= 0) {
        into->host_path = held->host;
        into->dos_path = held->dos;
        for (std::string_view part : parse_dos_path(into->dos_path).parts)
            into->dos_parts.emplace_back(part);
    }
    return fd;
}

// Prefers a handle already held and resolves the path by name only without one. `snap` should
// arrive with a negative `dir_fd`, as that is what sends it to the second way.
bool HostDos::open_directory_of(std::string_view directory, HostSnapshot& snap) {
    const DosPath dir = parse_dos_path(directory);
    std::string lexical;
    if (lexical_dos(dir, lexical)) snap.dir_fd = held_directory(lexical, &snap);
    if (snap.dir_fd < 0) {
        std::vector<std::string> host, dos;
        if (!base_host_parts(dir, host) || !resolve_components(*book_, host, dir.parts) ||
            !dos_form(*book_, host, dos))
            return false;
        snap.host_path = host_path_of(host);
        snap.dos_path = join_dos_path('C', dos);
        snap.dos_parts = std::move(dos);
        snap.dir_fd = open(snap.host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (snap.dir_fd < 0) return false;
    }
    struct stat st {};
    // The identity is taken from the open handle, not the path, so the names chosen by it belong
    // to this very directory even if the path has come to lead elsewhere.
    if (!examine_self(snap.dir_fd, "", st, snap.dir_identity)) return false;
    snap.names = &book_->of(snap.dir_identity.dev, snap.dir_identity.ino);
    return true;
}

// Drive 0 is the default drive and 3 is C, in the DOS count from A as 1.
int HostDos::current_directory(int drive, char* buffer, std::size_t capacity) {
    if (drive != 0 && drive != 3) return fail(dos_invalid_drive, "Invalid drive");
    std::string dos;
    if (!here_dos(dos)) return fail(dos_invalid_drive, "Path not found");
    if (start_.fd < 0 && start_.dos.empty()) {
        // The way back at the end goes through a handle on the directory named here first.
        std::vector<std::string> host;
        start_.fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Set even when the open failed, so that a later call does not take a directory moved to
        // since for the starting one.
        start_.dos = dos;
        if (current_host_parts(host)) start_.host = host_path_of(host);
    }
    return copy_fitting(dos, buffer, capacity) ? 0 : fail(dos_invalid_drive, "Path too long");
}

// Tries the ways in order of how surely they reach the known directory: already there, a held
// handle, an entry of the snapshot, and last the path resolved by name.
int HostDos::change_directory(const char* path) {
    if (path == nullptr || path[0] == '\0') return fail(dos_path_not_found, "Path not found");
    const DosPath parsed = parse_dos_path(path);
    std::string lexical;
    if (lexical_dos(parsed, lexical)) {
        // A directory the program holds is entered through its handle, never by its name.
        if (here_.fd >= 0 && equal_ignoring_case(lexical, here_.dos)) return 0;
        const int held = held_directory(lexical, nullptr);
        if (held >= 0) {
            HostSnapshot known;
            known.dir_fd = held_directory(lexical, &known);
            ::close(held);
            const int fd = known.dir_fd;
            // The handle now belongs to move_here, so `known` must no longer refer to it.
            known.dir_fd = -1;
            return move_here(fd, known.dos_path, known.host_path);
        }
    }
    HostTarget target;
    if (locate(path, target) && target.snapshot != nullptr) return enter_entry(target);
    std::vector<std::string> host, dos;
    if (!base_host_parts(parsed, host) || !resolve_components(*book_, host, parsed.parts))
        return fail(dos_path_not_found, "Path not found");
    const int fd = open(host_path_of(host).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail_errno(dos_path_not_found, errno);
    // The DOS form is worked out before the move, so a directory that has none is refused with the
    // working directory unchanged.
    if (!dos_form(*book_, host, dos)) {
        ::close(fd);
        return fail(dos_path_not_found, "Path not found");
    }
    return move_here(fd, join_dos_path('C', dos), host_path_of(host));
}

// Needs `target.snapshot` set, which change_directory checks before calling.
int HostDos::enter_entry(const HostTarget& target) {
    HostSnapshot& snap = *target.snapshot;
    if (!target.found) return fail(dos_path_not_found, "Path not found");
    // The entry itself first: it must still be the one listed.
    const int self = openat(target.dir_fd, target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (self < 0) return fail(dos_path_not_found, "changed since it was listed");
    struct stat st {};
    HostIdentity now;
    if (!examine_self(self, "", st, now) || !snap.still_holds(target.index, now)) {
        ::close(self);
        return fail(dos_path_not_found, "changed since it was listed");
    }
    // For a real directory the handle that was just checked is the one entered, so a swap of the
    // name in between has no effect. A link's handle refers to the link itself and is replaced
    // below.
    int fd = self;
    if (S_ISLNK(st.st_mode)) {
        // A link listed as a directory is followed, and must still be the listed link after.
        ::close(self);
        fd = openat(target.dir_fd, target.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        HostIdentity after;
        if (fd < 0 || !examine_self(target.dir_fd, target.name.c_str(), st, after) ||
            !snap.still_holds(target.index, after)) {
            if (fd >= 0) ::close(fd);
            return fail(dos_path_not_found, "changed since it was listed");
        }
    } else if (!S_ISDIR(st.st_mode)) {
        ::close(self);
        return fail(dos_path_not_found, "Not a directory");
    }
    // The DOS path is the listed directory's plus the entry's own name, so a link appears under
    // the place where it stands, not under its destination.
    std::vector<std::string> dos = snap.dos_parts;
    dos.emplace_back(snap.dos_name(target.index));
    return move_here(fd, join_dos_path('C', dos), target.host_path());
}

// Only the directory part has to exist; the last name may be missing or hold wildcards. A path
// ending in a separator, "." or ".." has no such last name and is resolved whole as a directory.
int HostDos::full_path(const char* path, char* buffer, std::size_t capacity) {
    if (capacity > 0) buffer[0] = '\0';
    if (path == nullptr || path[0] == '\0') return fail(dos_path_not_found, "Path not found");
    const SplitPath split = split_last_component(path);
    const bool whole = split.last.empty() || split.last == "." || split.last == "..";
    const DosPath parsed = parse_dos_path(whole ? std::string_view(path) : split.directory);
    std::vector<std::string> dos;
    std::string lexical;
    bool held = false;
    if (lexical_dos(parsed, lexical)) {
        // The listed directory, and the others the program holds, by their own DOS forms.
        HostSnapshot known;
        known.dir_fd = held_directory(lexical, &known);
        if (known.dir_fd >= 0) {
            dos = known.dos_parts;
            held = true;
        }
    }
    std::vector<std::string> host;
    if (!held && (!base_host_parts(parsed, host) ||
                  !resolve_components(*book_, host, parsed.parts) || !dos_form(*book_, host, dos)))
        return fail(dos_path_not_found, "Path not found");
    if (!whole) {
        std::string name;
        // A pattern is not looked up but only put in upper case, so "*.txt" in C:\DATA gives
        // C:\DATA\*.TXT.
        if (has_wildcards(split.last)) {
            dos.push_back(upper_ascii(split.last));
        } else if (held && snapshot_ && equal_ignoring_case(lexical, snapshot_->dos_path) &&
                   snapshot_->find(split.last) != no_component) {
            dos.emplace_back(snapshot_->dos_name(snapshot_->find(split.last)));
        } else if (!held && resolve_name(*book_, host_path_of(host), split.last, name)) {
            host.push_back(name);
            std::vector<std::string> with_name;
            // The form is built again with the name included, because its DOS name depends on the
            // directory it lies in.
            if (!dos_form(*book_, host, with_name))
                return fail(dos_path_not_found, "Path not found");
            dos = std::move(with_name);
        } else {
            dos.push_back(upper_ascii(split.last));  // a name still to be created
        }
    }
    const std::string text = join_dos_path('C', dos);
    if (copy_fitting(text, buffer, capacity)) return 0;
    // Too long: fail, and give the start for display only.
    if (capacity > 0) {
        // The text has at least `capacity` characters here, so this stays within it. With a
        // capacity of 8, C:\LONGDIR leaves "C:\LONG" and the null.
        std::memcpy(buffer, text.data(), capacity - 1);
        buffer[capacity - 1] = '\0';
    }
    return fail(dos_path_not_found, "Path too long");
}

}  // namespace velk
