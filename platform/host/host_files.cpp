// Attributes and deletion of single entries. Each action first makes sure that the entry is
// still the one listed, and refuses, changing nothing, what DOS would refuse or what would
// reach a file elsewhere: a directory's permissions, a link's target, a read-only file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_errors.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

// Changes the mode of the entry open as an O_PATH handle, falling back to its name where
// /proc is missing.
int change_mode(int entry_fd, int dir_fd, const std::string& name, mode_t mode) {
    const std::string proc = "/proc/self/fd/" + std::to_string(entry_fd);
    if (chmod(proc.c_str(), mode) == 0) return 0;
    if (errno != ENOENT) return -1;
    return fchmodat(dir_fd, name.c_str(), mode, 0);
}

}  // namespace

int HostDos::get_attributes(const char* path, uint16_t& attributes) {
    HostTarget target;
    if (!locate(path, target) || !target.found) return dos_file_not_found;
    if (!identity_holds(target)) return dos_file_not_found;
    EntryProperties p;
    if (examine_entry(target.dir_fd, target.name.c_str(), p) != Examined::ok)
        return dos_file_not_found;
    attributes = p.attrib;
    return 0;
}

int HostDos::set_attributes(const char* path, uint16_t attributes) {
    HostTarget target;
    if (!locate(path, target) || !target.found) return dos_file_not_found;
    const int fd = openat(target.dir_fd, target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return dos_file_not_found;
    struct stat st {};
    HostIdentity now;
    int rc = dos_access_denied;
    const bool same =
        examine_self(fd, "", st, now) &&
        (target.snapshot == nullptr || target.snapshot->still_holds(target.index, now));
    if (same && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode)) {
        const mode_t old_mode = st.st_mode & 07777;
        const mode_t new_mode = (attributes & attr_read_only)
                                    ? (old_mode & ~static_cast<mode_t>(0222))
                                    : (old_mode | S_IWUSR);
        rc = new_mode == old_mode || change_mode(fd, target.dir_fd, target.name, new_mode) == 0
                 ? 0
                 : dos_access_denied;
        // The change moved the file's status change time (fd is still on the same file): the
        // listing keeps knowing it.
        HostIdentity changed;
        if (rc == 0 && target.snapshot != nullptr && examine_self(fd, "", st, changed))
            target.snapshot->props[target.index].identity = changed;
    }
    ::close(fd);
    return rc;
}

int HostDos::delete_file(const char* path) {
    HostTarget target;
    if (!locate(path, target) || !target.found) return dos_file_not_found;
    if (!identity_holds(target)) return dos_file_not_found;
    EntryProperties p;
    struct stat self {};
    if (fstatat(target.dir_fd, target.name.c_str(), &self, AT_SYMLINK_NOFOLLOW) != 0 ||
        examine_entry(target.dir_fd, target.name.c_str(), p) != Examined::ok)
        return dos_file_not_found;
    // Only a plain file or a link, never a directory (nor a link shown as one), and not a
    // read-only one: the program relies on DOS refusing those.
    if (!S_ISREG(self.st_mode) && !S_ISLNK(self.st_mode)) return dos_access_denied;
    if (p.attrib & (attr_directory | attr_read_only)) return dos_access_denied;
    if (unlinkat(target.dir_fd, target.name.c_str(), 0) != 0) return dos_access_denied;
    if (target.snapshot != nullptr) target.snapshot->gone[target.index] = true;
    return 0;
}

}  // namespace velk
