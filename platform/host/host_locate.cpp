// Where an action's path leads. A path whose directory part is the snapshot's directory is
// resolved only through the snapshot's names and acted on relative to its handle, after a
// check that the entry still is the one recorded; any other path by the path rules.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos_match.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

// True when `host_path` leads to the directory open as `dir_fd`, by whatever route.
bool same_directory(const std::string& host_path, int dir_fd) {
    struct stat a {
    }, b{};
    return stat(host_path.c_str(), &a) == 0 && fstat(dir_fd, &b) == 0 && S_ISDIR(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool HostDos::locate(const char* path, HostTarget& target) {
    if (path == nullptr) return false;
    const SplitPath split = split_last_component(path);
    if (split.last.empty() || split.last == "." || split.last == ".." || has_wildcards(split.last))
        return false;
    const DosPath dir = parse_dos_path(split.directory);
    if (dir.drive != 0 && dir.drive != 'C') return false;

    bool through_snapshot = false;
    std::string lexical;
    if (snapshot_ && lexical_dos(dir, lexical) && equal_ignoring_case(lexical, snapshot_->dos_path))
        through_snapshot = true;
    std::vector<std::string> host;
    if (!through_snapshot) {
        if (!base_host_parts(dir, host) || !resolve_components(*book_, host, dir.parts)) {
            fail(dos_path_not_found, "Path not found");
            return false;
        }
        through_snapshot = snapshot_ && same_directory(host_path_of(host), snapshot_->dir_fd);
    }

    if (through_snapshot) {
        HostSnapshot& snap = *snapshot_;
        target.dir_fd = snap.dir_fd;
        target.owns_fd = false;
        target.dir_host_path = snap.host_path;
        target.snapshot = &snap;
        target.index = snap.find(split.last);
        target.found = target.index != no_component;
        target.name =
            target.found ? std::string(snap.host_name(target.index)) : std::string(split.last);
        return true;
    }
    target.dir_host_path = host_path_of(host);
    target.dir_fd = open(target.dir_host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (target.dir_fd < 0) {
        fail_errno(dos_path_not_found, errno);
        return false;
    }
    target.owns_fd = true;
    std::string name;
    target.found = resolve_name(*book_, target.dir_host_path, split.last, name);
    target.name = target.found ? name : std::string(split.last);
    return true;
}

bool HostDos::identity_holds(const HostTarget& target) const {
    if (target.snapshot == nullptr) return true;
    if (!target.found) return false;
    struct stat st {};
    HostIdentity now;
    if (!examine_self(target.dir_fd, target.name.c_str(), st, now)) return false;
    return target.snapshot->still_holds(target.index, now);
}

}  // namespace velk
