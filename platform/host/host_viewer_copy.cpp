// The host drive's adapter calls, and a viewer on another drive's file: the file is copied
// into a new private directory (mode 0700) under $TMPDIR, else /tmp, as a read-only file
// (mode 0400) named after its stored name, the viewer runs on that copy, and the copy and its
// directory are removed afterwards: when the viewer fails too, and on SIGTERM or SIGHUP while
// it runs. Both are made and removed relative to the directory's handles, so no path that
// another user can change is followed.
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/host/host_drive.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

constexpr mode_t private_directory_mode = 0700;
constexpr mode_t copy_mode = 0400;
constexpr int name_attempts = 16;
constexpr std::size_t name_random_bytes = 6;

// What the signal handler removes: the copy in the private directory, then the directory in
// its parent. Plain descriptors and fixed buffers, as a handler may only use those.
struct CopyRecord {
    volatile sig_atomic_t armed = 0;
    int parent_fd = -1;
    int dir_fd = -1;
    char dir_name[32] = {};
    char file_name[64] = {};
    struct sigaction previous_term {};
    struct sigaction previous_hup {};
};
CopyRecord record;

void remove_copy() {
    if (record.file_name[0] != '\0') unlinkat(record.dir_fd, record.file_name, 0);
    if (record.dir_name[0] != '\0') unlinkat(record.parent_fd, record.dir_name, AT_REMOVEDIR);
}

// SIGTERM, SIGHUP: the copy goes, then the action that was there before.
void on_terminate(int sig) {
    const int saved = errno;
    if (record.armed) {
        record.armed = 0;
        remove_copy();
    }
    const struct sigaction& before = sig == SIGTERM ? record.previous_term : record.previous_hup;
    sigaction(sig, &before, nullptr);
    if (before.sa_handler == SIG_IGN) {
        errno = saved;
        return;
    }
    if (before.sa_handler != SIG_DFL && (before.sa_flags & SA_SIGINFO) == 0)
        before.sa_handler(sig);
    else
        raise(sig);
    errno = saved;
}

void arm_signals() {
    struct sigaction act {};
    act.sa_handler = on_terminate;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_NODEFER;
    sigaction(SIGTERM, &act, &record.previous_term);
    sigaction(SIGHUP, &act, &record.previous_hup);
    record.armed = 1;
}

void disarm_signals() {
    record.armed = 0;
    sigaction(SIGTERM, &record.previous_term, nullptr);
    sigaction(SIGHUP, &record.previous_hup, nullptr);
}

std::string temporary_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && tmpdir[0] == '/') return tmpdir;
    return "/tmp";
}

// A new directory of the user's alone in `parent_fd`, its name in `name`; -1 when none could
// be made.
int make_private_directory(int parent_fd, std::string& name) {
    static const char hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        unsigned char bytes[name_random_bytes];
        if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return -1;
        name = "velk-";
        for (unsigned char b : bytes) {
            name.push_back(hex[b >> 4]);
            name.push_back(hex[b & 0xF]);
        }
        if (mkdirat(parent_fd, name.c_str(), private_directory_mode) != 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        const int fd =
            openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() &&
            (st.st_mode & 0777) == private_directory_mode)
            return fd;
        if (fd >= 0) ::close(fd);
        unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
        return -1;
    }
    return -1;
}

// Writes the drive's file into the private directory as it arrives.
class CopySink : public ByteSink {
public:
    explicit CopySink(int dir_fd) : dir_fd_(dir_fd) {}
    ~CopySink() override {
        if (fd_ >= 0) ::close(fd_);
    }
    CopySink(const CopySink&) = delete;
    CopySink& operator=(const CopySink&) = delete;

    bool start(const std::string& stored_name) override {
        name_ = viewer_copy_name(stored_name);
        if (name_.size() >= sizeof record.file_name) return false;
        fd_ = openat(dir_fd_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     copy_mode);
        if (fd_ < 0) return false;
        std::memcpy(record.file_name, name_.c_str(), name_.size() + 1);
        return true;
    }
    bool put(const void* data, std::size_t length) override {
        const char* at = static_cast<const char*>(data);
        while (length > 0) {
            const ssize_t n = ::write(fd_, at, length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }
    bool finish() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    const std::string& name() const { return name_; }

private:
    int dir_fd_;
    int fd_ = -1;
    std::string name_;
};

}  // namespace

std::string viewer_copy_name(std::string_view stored_name) {
    std::string out;
    for (char c : stored_name) {
        const bool valid = c == '.' || is_dos_name_char(static_cast<unsigned char>(upper_ascii(c)));
        out.push_back(valid ? lower_ascii(c) : '_');
    }
    if (out.empty() || out == "." || out == "..") out.insert(out.begin(), '_');
    return out;
}

int HostDrive::enter_directory(const char* path, std::string& entered) {
    entered.clear();
    return dos_.change_directory(path);
}

int HostDrive::view_copy(const char* program, Drive& drive, const char* path) {
    std::vector<std::string> command = viewer_command(program);
    if (command.empty()) return -1;
    const std::string root = temporary_root();
    const int parent_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) return -1;
    std::string dir_name;
    const int dir_fd = make_private_directory(parent_fd, dir_name);
    if (dir_fd < 0) {
        ::close(parent_fd);
        return -1;
    }
    record.parent_fd = parent_fd;
    record.dir_fd = dir_fd;
    std::memcpy(record.dir_name, dir_name.c_str(), dir_name.size() + 1);
    record.file_name[0] = '\0';
    arm_signals();

    int status = -1;
    {
        CopySink sink(dir_fd);
        const bool copied = drive.copy_file(path, sink) == 0 && sink.finish();
        if (copied) {
            const std::string program_path = command[0];
            command.erase(command.begin());
            command.push_back(root + "/" + dir_name + "/" + sink.name());
            console_.release_terminal();
            status = run_and_wait(program_path, command, -1, true);
            console_.reclaim_terminal();
            if (status < 0) status = 1;
        }
    }
    disarm_signals();
    remove_copy();
    record.dir_name[0] = '\0';
    record.file_name[0] = '\0';
    ::close(dir_fd);
    ::close(parent_fd);
    return status;
}

}  // namespace velk
