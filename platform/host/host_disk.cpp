// Disk figures of the filesystem that holds the latest listed directory (else the current
// directory), today's date, and the length and text of named files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos_errors.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

// Opens the named file for reading only when it is a regular file: it is examined through a
// handle that opens nothing (a device is never opened), following a link only to a regular
// file, and then that very file is opened. -1 when it is not a regular file or cannot be
// opened.
int open_regular(HostTarget& target) {
    if (!target.found) return -1;
    const int path_fd = openat(target.dir_fd, target.name.c_str(), O_PATH | O_CLOEXEC);
    if (path_fd < 0) return -1;
    struct stat st {};
    if (fstat(path_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(path_fd);
        errno = EINVAL;
        return -1;
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(path_fd);
    int fd = open(proc.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // No /proc: by the name again, accepted only if it is still the file examined.
        fd = openat(target.dir_fd, target.name.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ELOOP) {
            // A link to the regular file examined: O_PATH gave no way to reopen it.
            ::close(path_fd);
            return -1;
        }
    }
    ::close(path_fd);
    struct stat now {};
    if (fd >= 0 && (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int HostDos::disk_free(int drive, DiskFigures& figures) {
    if (drive != 0 && drive != 3) return fail(dos_invalid_drive, "Invalid drive");
    struct statvfs vfs {};
    const int rc = snapshot_ ? fstatvfs(snapshot_->dir_fd, &vfs) : statvfs(".", &vfs);
    if (rc != 0) return fail_errno(dos_invalid_drive, errno);
    // The fundamental block size is f_frsize; f_bavail counts blocks of that size.
    const uint64_t block = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    figures.cluster_bytes = block;
    figures.free_bytes = static_cast<uint64_t>(vfs.f_bavail) * block;
    return 0;
}

DosDate HostDos::get_date() {
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr) return DosDate{};
    return DosDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

uint64_t HostDos::file_length(const char* name) {
    HostTarget target;
    if (!locate(name, target)) return 0;
    const int fd = open_regular(target);
    if (fd < 0) return 0;
    struct stat st {};
    const uint64_t length = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    ::close(fd);
    return length;
}

long HostDos::read_text_file(const char* name, char* buffer, std::size_t capacity) {
    if (capacity == 0) return fail(-1, "No room");
    HostTarget target;
    if (!locate(name, target)) return fail(-1, "Path not found");
    const int fd = open_regular(target);
    if (fd < 0) return target.found ? fail(-1, "Not a regular file") : fail(-1, "File not found");
    // A CR LF pair gives one byte, so twice the room in raw bytes always suffices.
    std::string raw;
    char chunk[4096];
    while (raw.size() < 2 * capacity) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        raw.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    std::size_t out = 0;
    for (std::size_t i = 0; i < raw.size() && out + 1 < capacity; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        buffer[out++] = raw[i];
    }
    buffer[out] = '\0';
    return static_cast<long>(out);
}

}  // namespace velk
