// Attributes and deletion of single entries. Each action first makes sure that the entry is
// still the one listed, and refuses, changing nothing, what DOS would refuse or what would
// reach a file elsewhere: a directory's permissions, a link's target, a read-only file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_errors.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

constexpr const char* changed_text = "changed since it was listed";

// Changes the mode of the regular file open as the O_PATH handle `entry_fd` (an entry of
// `dir_fd` named `name`, checked to be the one meant), never through a link: by the kernel's
// no-follow mode change, else by the handle's /proc name, else through a read handle on the
// very file.
int change_mode(int entry_fd, int dir_fd, const std::string& name, mode_t mode,
                const HostIdentity& meant) {
#ifdef SYS_fchmodat2
    if (syscall(SYS_fchmodat2, entry_fd, "", mode, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return -1;
#endif
    const std::string proc = "/proc/self/fd/" + std::to_string(entry_fd);
    struct stat st {};
    if (stat("/proc/self/fd", &st) == 0) return chmod(proc.c_str(), mode);
    const int fd =
        openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    HostIdentity now;
    int rc = -1;
    if (examine_self(fd, "", st, now) && S_ISREG(st.st_mode) && meant.same_as(now))
        rc = fchmod(fd, mode);
    else
        errno = ESTALE;
    const int error = errno;
    ::close(fd);
    errno = error;
    return rc;
}

}  // namespace

int HostDos::get_attributes(const char* path, uint16_t& attributes) {
    HostTarget target;
    if (!locate(path, target)) return fail(dos_file_not_found, "File not found");
    if (!target.found) return fail(dos_file_not_found, "File not found");
    if (!identity_holds(target)) return fail(dos_file_not_found, changed_text);
    EntryProperties p;
    if (examine_entry(target.dir_fd, target.name.c_str(), p) != Examined::ok)
        return fail_errno(dos_file_not_found, errno);
    attributes = p.attrib;
    return 0;
}

int HostDos::set_attributes(const char* path, uint16_t attributes) {
    HostTarget target;
    if (!locate(path, target) || !target.found) return fail(dos_file_not_found, "File not found");
    const int fd = openat(target.dir_fd, target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail_errno(dos_file_not_found, errno);
    struct stat st {};
    HostIdentity now;
    int rc = 0;
    const bool same =
        examine_self(fd, "", st, now) &&
        (target.snapshot == nullptr || target.snapshot->still_holds(target.index, now));
    if (!same) {
        rc = fail(dos_access_denied, changed_text);
    } else if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        // A link would change a file elsewhere; a directory's permissions are never changed.
        rc = fail(dos_access_denied, "Access denied");
    } else {
        const mode_t old_mode = st.st_mode & 07777;
        const mode_t new_mode = (attributes & attr_read_only)
                                    ? (old_mode & ~static_cast<mode_t>(0222))
                                    : (old_mode | S_IWUSR);
        if (new_mode != old_mode && change_mode(fd, target.dir_fd, target.name, new_mode, now) != 0)
            rc = errno == ESTALE ? fail(dos_access_denied, changed_text)
                                 : fail_errno(dos_access_denied, errno);
        // The change moved the file's status change time (fd is still on the same file): the
        // listing keeps knowing it.
        HostIdentity changed;
        if (rc == 0 && target.snapshot != nullptr && examine_self(fd, "", st, changed))
            if (EntryProperties* p = target.snapshot->props(target.index)) p->identity = changed;
    }
    ::close(fd);
    return rc;
}

int HostDos::delete_file(const char* path) {
    HostTarget target;
    if (!locate(path, target) || !target.found) return fail(dos_file_not_found, "File not found");
    if (!identity_holds(target)) return fail(dos_file_not_found, changed_text);
    EntryProperties p;
    struct stat self {};
    if (fstatat(target.dir_fd, target.name.c_str(), &self, AT_SYMLINK_NOFOLLOW) != 0 ||
        examine_entry(target.dir_fd, target.name.c_str(), p) != Examined::ok)
        return fail_errno(dos_file_not_found, errno);
    // Only a plain file or a link, never a directory (nor a link shown as one), and not a
    // read-only one: the program relies on DOS refusing those.
    if (!S_ISREG(self.st_mode) && !S_ISLNK(self.st_mode))
        return fail(dos_access_denied, "Access denied");
    if (p.attrib & attr_directory) return fail(dos_access_denied, "Access denied");
    if (p.attrib & attr_read_only) return fail(dos_access_denied, "Read-only file");
    if (unlinkat(target.dir_fd, target.name.c_str(), 0) != 0)
        return fail_errno(dos_access_denied, errno);
    if (target.snapshot != nullptr) target.snapshot->set(target.index, HostSnapshot::gone, true);
    return 0;
}

}  // namespace velk
