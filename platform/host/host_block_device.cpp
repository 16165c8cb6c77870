// The host block device: opening (exclusive on a block device, read only where a change would
// be unsafe), reads and writes at an offset, fdatasync, and the two locks of a change.
#include "platform/host/host_block_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace velk {
namespace {

// Opens a disk image or a block device and moves bytes between it and the caller at checked
// offsets. open_path settles the size, the sector size and, in read_only_why_, why the device may
// not be changed; an empty string means it may. write, writable and lock go by that string. lock
// and unlock frame a change and sync makes it durable, but write itself does not look at locked_.
// The helpers over /sys and /proc find who else uses the device, to word a reason or to refuse an
// image that a loop device has open.
constexpr uint32_t image_sector_size = 512;
constexpr int lock_attempts = 10;
constexpr long lock_retry_nanoseconds = 20'000'000;  // 20 ms, 200 ms in all

void pause_briefly() {
    // A signal may end the sleep early; the callers then just try again sooner.
    struct timespec pause {
        0, lock_retry_nanoseconds
    };
    nanosleep(&pause, nullptr);
}

bool is_loop_name(const char* name) {
    // Index 4 can be read because the first four characters matched; for plain "loop" it is the
    // closing zero, which is no digit.
    return std::strncmp(name, "loop", 4) == 0 && name[4] >= '0' && name[4] <= '9';
}

// The loop device `name`'s backing file by its status: its device and inode.
bool loop_status_matches(const std::string& name, dev_t dev, ino_t ino) {
    const std::string device = "/dev/" + name;
    const int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct loop_info64 info {};
    // The call fails on a loop device with nothing attached, so its zeroed status is not taken for
    // a match.
    const bool ok = ioctl(fd, LOOP_GET_STATUS64, &info) == 0;
    ::close(fd);
    return ok && info.lo_device == dev && info.lo_inode == ino;
}

// The loop device `name`'s backing file by the path it records.
bool loop_backing_path_matches(const std::string& name, dev_t dev, ino_t ino) {
    // This needs no right to open the device itself. The file is absent while nothing is attached,
    // which counts as no match.
    std::ifstream in("/sys/block/" + name + "/loop/backing_file");
    std::string path;
    if (!in || !std::getline(in, path) || path.empty()) return false;
    struct stat st {};
    // The recorded path may lead to another file by now, so device and inode decide, not the text.
    return stat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

std::string device_number(dev_t dev) {
    return std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
}

std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // A file that cannot be read leaves the line empty, and callers take that as "no such
    // attribute".
    std::getline(in, line);
    return line;
}

// The names of the entries of a directory, without '.' and '..'.
std::vector<std::string> entries_of(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (const struct dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// The device numbers ("8:17") of the mounted file systems that this process can see.
std::vector<std::string> mounted_devices() {
    std::vector<std::string> found;
    // A line starts with the mount's id, its parent's id and the device as major:minor. getline
    // takes the rest, so the next round begins on a new line.
    std::ifstream in("/proc/self/mountinfo");
    std::string id, parent, numbers, rest;
    while (in >> id >> parent >> numbers && std::getline(in, rest)) found.push_back(numbers);
    return found;
}

}  // namespace

std::string claimed_device_reason(dev_t device) {
    // The kernel lists each block device here by its numbers, as in /sys/dev/block/8:0, so the
    // path the user gave is not needed.
    const std::string sys = "/sys/dev/block/" + device_number(device);
    const std::vector<std::string> mounted = mounted_devices();
    const auto is_mounted = [&](const std::string& numbers) {
        return std::find(mounted.begin(), mounted.end(), numbers) != mounted.end();
    };
    if (is_mounted(device_number(device))) return "the device is mounted";
    // The entries are attributes as well as partitions. Only a partition's directory has both a
    // `dev` and a `partition` file, so something like `size` drops out at the empty line.
    for (const std::string& name : entries_of(sys)) {
        const std::string numbers = first_line(sys + "/" + name + "/dev");
        if (!numbers.empty() && access((sys + "/" + name + "/partition").c_str(), F_OK) == 0 &&
            is_mounted(numbers))
            return "its partition /dev/" + name + " is mounted";
    }
    // Holders are devices built on top of this one, such as device-mapper volumes; the first one
    // found is named.
    const std::vector<std::string> holders = entries_of(sys + "/holders");
    if (!holders.empty()) return "the device is in use by /dev/" + holders.front();
    // Reached when the kernel reports the device busy but nothing visible here explains it, for
    // example a mount in another namespace. The result is thus never empty, which read_only_why_
    // relies on.
    return "the device is mounted or in use by the system";
}

std::string reason_of_errno(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case ENOTDIR: return "no such file";
        case EACCES: return "permission denied";
        case EPERM: return "permission denied";
        case EISDIR: return "is a directory";
        case EBUSY: return "in use by the system";
        case EROFS: return "read-only file system";
        case EAGAIN: return "locked by another program";
        default: break;
    }
    // The system's text starts with a capital and is lowered to match the phrases above:
    // "Input/output error" becomes "input/output error".
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] + 32);
    return text;
}

std::string loop_device_backed_by(dev_t dev, ino_t ino) {
    DIR* dir = opendir("/sys/block");
    if (dir == nullptr) return {};
    std::string found;
    while (const struct dirent* entry = readdir(dir)) {
        if (!is_loop_name(entry->d_name)) continue;
        const std::string name = entry->d_name;
        // Either match is enough. The path is tried first as it opens no device; the status still
        // finds a file whose recorded path no longer leads to it.
        if (loop_backing_path_matches(name, dev, ino) || loop_status_matches(name, dev, ino)) {
            found = "/dev/" + name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::unique_ptr<HostBlockDevice> HostBlockDevice::open_path(const std::string& path,
                                                            std::string& reason) {
    struct stat st {};
    // The type is checked before opening, so that a pipe or a character device is turned away
    // without being opened.
    if (stat(path.c_str(), &st) != 0) {
        reason = reason_of_errno(errno);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = "is a directory";
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        reason = "not a disk image or a block device";
        return nullptr;
    }
    std::unique_ptr<HostBlockDevice> device(new HostBlockDevice);
    device->block_device_ = S_ISBLK(st.st_mode);
    const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // A block device opened with O_EXCL is one that nothing mounts or claims, and that nothing
    // can mount while it is open.
    const int exclusive = device->block_device_ ? O_EXCL : 0;
    int fd = ::open(path.c_str(), O_RDWR | exclusive | common);
    if (fd < 0) {
        // Saved at once, because the second open may overwrite errno.
        const int why = errno;
        // These four mean that writing or exclusive use was refused, so reading may still work.
        // With any other error the open fails as a whole.
        if (why != EACCES && why != EPERM && why != EROFS && why != EBUSY) {
            reason = reason_of_errno(why);
            return nullptr;
        }
        // O_EXCL is left out, since it is what makes a mounted device report EBUSY.
        fd = ::open(path.c_str(), O_RDONLY | common);
        if (fd < 0) {
            reason = reason_of_errno(errno);
            return nullptr;
        }
        // st_rdev is the block device itself; st_dev would be the file system that holds its node.
        device->read_only_why_ =
            why == EBUSY ? claimed_device_reason(st.st_rdev) : "the file can only be read";
    }
    // From here the destructor closes the descriptor, so the early returns below do not leak it.
    device->fd_ = fd;
    // Reads and writes block from here on: O_NONBLOCK only kept the open from waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat opened {};
    // The path may have been replaced between stat and open. What counts from here on is read from
    // the open descriptor.
    if (fstat(fd, &opened) != 0 || (opened.st_mode & S_IFMT) != (st.st_mode & S_IFMT)) {
        reason = "changed while it was opened";
        return nullptr;
    }
    device->file_dev_ = opened.st_dev;
    device->file_ino_ = opened.st_ino;
    if (device->block_device_) {
        uint64_t bytes = 0;
        int sector = 0;
        if (ioctl(fd, BLKGETSIZE64, &bytes) != 0 || ioctl(fd, BLKSSZGET, &sector) != 0 ||
            sector <= 0) {
            reason = reason_of_errno(errno);
            return nullptr;
        }
        device->size_ = bytes;
        device->sector_size_ = static_cast<uint32_t>(sector);
    } else {
        // Taken once: read and write keep to this size even if the file grows later.
        device->size_ = static_cast<uint64_t>(opened.st_size);
        device->sector_size_ = image_sector_size;
        const std::string loop = loop_device_backed_by(opened.st_dev, opened.st_ino);
        // An earlier reason stays, so a file that can only be read keeps that explanation.
        if (!loop.empty() && device->read_only_why_.empty())
            device->read_only_why_ = "the image backs the loop device " + loop;
    }
    return device;
}

HostBlockDevice::~HostBlockDevice() {
    if (locked_) unlock();
    if (fd_ >= 0) ::close(fd_);
}

bool HostBlockDevice::read(uint64_t offset, void* buffer, std::size_t length, DeviceError& error) {
    // Written as a subtraction because offset + length could wrap around. With 1024 bytes, offset
    // 512 and length 1024, 1024 > 512 refuses the read.
    if (offset > size_ || length > size_ - offset) {
        error.reason = "read past the end of the disk";
        return false;
    }
    char* at = static_cast<char*>(buffer);
    // pread may return less than asked, so the rest is fetched from where it stopped. After a
    // failure the buffer may be partly filled.
    while (length > 0) {
        const ssize_t n = pread(fd_, at, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error.reason = reason_of_errno(errno);
            return false;
        }
        // The range was inside the size noted at opening, so an early end means that the file has
        // shrunk.
        if (n == 0) {
            error.reason = "read past the end of the disk";
            return false;
        }
        at += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool HostBlockDevice::write(uint64_t offset, const void* data, std::size_t length,
                            DeviceError& error) {
    if (!read_only_why_.empty()) {
        error.reason = read_only_why_;
        return false;
    }
    if (offset > size_ || length > size_ - offset) {
        error.reason = "write past the end of the disk";
        return false;
    }
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = pwrite(fd_, at, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress is reported as an I/O error instead of being tried
        // forever. Parts written before a failure stay written.
        if (n <= 0) {
            error.reason = reason_of_errno(n < 0 ? errno : EIO);
            return false;
        }
        at += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool HostBlockDevice::sync(DeviceError& error) {
    // Data accepted by pwrite may still be only in memory; it counts as stored once this succeeds.
    if (fdatasync(fd_) == 0) return true;
    error.reason = reason_of_errno(errno);
    return false;
}

bool HostBlockDevice::writable(std::string& why) const {
    why = read_only_why_;
    return read_only_why_.empty();
}

bool HostBlockDevice::lock(DeviceError& error) {
    // This also ensures a descriptor open for writing, which the F_WRLCK below requires.
    if (!read_only_why_.empty()) {
        error.reason = read_only_why_;
        return false;
    }
    // A loop device may have been set up over the image since it was opened.
    if (!block_device_) {
        const std::string loop = loop_device_backed_by(file_dev_, file_ino_);
        if (!loop.empty()) {
            error.reason = "the image backs the loop device " + loop;
            return false;
        }
    }
    bool flocked = false;
    for (int attempt = 0; attempt < lock_attempts && !flocked; ++attempt) {
        // flock and fcntl locks do not see each other on Linux, so both are taken to meet programs
        // that use either kind. Each has its own run of attempts.
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            flocked = true;
        } else if (errno == EWOULDBLOCK || errno == EINTR) {
            pause_briefly();
        } else {
            error.reason = reason_of_errno(errno);
            return false;
        }
    }
    if (!flocked) {
        error.reason = "locked by another program";
        return false;
    }
    // Zeroed because F_OFD_SETLK demands an l_pid of 0. The lock belongs to the open file, so
    // closing another descriptor of the same file does not drop it.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end, however far the file grows
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        if (fcntl(fd_, F_OFD_SETLK, &whole) == 0) {
            locked_ = true;
            return true;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;
        pause_briefly();
    }
    // Read before the flock call below can change it.
    const int why = errno;
    // Both locks or neither: the first is given back when the second fails.
    flock(fd_, LOCK_UN);
    // EACCES from a lock request means that someone else holds the lock, so it must not become
    // "permission denied".
    error.reason = (why == EAGAIN || why == EACCES || why == EINTR) ? "locked by another program"
                                                                    : reason_of_errno(why);
    return false;
}

void HostBlockDevice::unlock() {
    struct flock whole {};
    whole.l_type = F_UNLCK;
    // Start and length stay zero from the braces, which covers the whole file as in lock.
    whole.l_whence = SEEK_SET;
    fcntl(fd_, F_OFD_SETLK, &whole);
    flock(fd_, LOCK_UN);
    // Keeps the destructor from unlocking a second time.
    locked_ = false;
}

}  // namespace velk
