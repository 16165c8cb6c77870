// Text files written safely: the text goes to a new file beside the target, created
// exclusively and without following links, and replaces the target only once complete. The
// printer PRN is a pipe to lpr.
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos_errors.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {

TextWriter::~TextWriter() {
    if (fd >= 0) ::close(fd);
    if (!temp_name.empty() && dir_fd >= 0) unlinkat(dir_fd, temp_name.c_str(), 0);
    if (dir_fd >= 0) ::close(dir_fd);
    if (printer_pid > 0) wait_for_child(printer_pid);
}

void TextWriter::flush() {
    std::size_t done = 0;
    while (!failed && done < pending.size()) {
        const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            error = n < 0 ? errno : ENOSPC;
        } else
            done += static_cast<std::size_t>(n);
    }
    pending.clear();
}

namespace {

constexpr std::size_t flush_size = 16384;

// Creates the temporary file beside the target; -1 when none could be made.
int create_temp(TextWriter& w, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name's random part comes from the kernel's random source.
        uint64_t random_part = 0;
        if (getrandom(&random_part, sizeof random_part, 0) != sizeof random_part) return -1;
        char name[64];
        std::snprintf(name, sizeof name, ".velk-%ld-%016llx.tmp", static_cast<long>(getpid()),
                      static_cast<unsigned long long>(random_part));
        const int fd =
            openat(w.dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            w.temp_name = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Puts the complete temporary file in the target's place, refusing to replace anything that
// appeared there meanwhile.
bool put_in_place(TextWriter& w) {
    if (w.replace) {
        struct stat st {};
        HostIdentity now;
        if (!examine_self(w.dir_fd, w.target_name.c_str(), st, now) ||
            !w.old_identity.same_as(now)) {
            errno = ESTALE;
            return false;
        }
        return renameat(w.dir_fd, w.temp_name.c_str(), w.dir_fd, w.target_name.c_str()) == 0;
    }
    if (renameat2(w.dir_fd, w.temp_name.c_str(), w.dir_fd, w.target_name.c_str(),
                  RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) errno = ESTALE;  // a file appeared there meanwhile
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A filesystem without the no-replace rename: a hard link fails on an existing name too.
    if (linkat(w.dir_fd, w.temp_name.c_str(), w.dir_fd, w.target_name.c_str(), 0) != 0)
        return false;
    unlinkat(w.dir_fd, w.temp_name.c_str(), 0);
    return true;
}

bool is_printer_name(const char* name) {
    return name != nullptr && equal_ignoring_case(name, "prn");
}

}  // namespace

TextHandle HostDos::open_printer() {
    const std::string lpr = find_on_path("lpr");
    if (lpr.empty()) return fail(-1, "No printer: lpr is not installed");
    auto w = std::make_unique<TextWriter>();
    w->printer = true;
    w->fd = start_with_pipe(lpr, w->printer_pid);
    if (w->fd < 0) return fail(-1, "lpr could not be started");
    writers_.push_back(std::move(w));
    return static_cast<TextHandle>(writers_.size() - 1);
}

TextHandle HostDos::open_text_write(const char* name) {
    if (is_printer_name(name)) return open_printer();
    HostTarget target;
    if (!locate(name, target)) return fail(-1, "Path not found");
    auto w = std::make_unique<TextWriter>();
    w->target_name = target.name;
    mode_t mode = 0666;  // less the umask, for a new file
    struct stat st {};
    HostIdentity now;
    const bool exists = examine_self(target.dir_fd, target.name.c_str(), st, now);
    if (target.snapshot != nullptr) {
        // A listed name must still be the listed file; a name the snapshot does not know
        // must name nothing (checked again when the file is put in place).
        if (target.found && exists && !target.snapshot->still_holds(target.index, now))
            return fail(-1, "changed since it was listed");
        if (!target.found && exists) return fail(-1, "changed since it was listed");
        w->generation = target.snapshot->generation;
        w->index = target.found ? target.index : no_component;
    }
    if (exists) {
        // Only a regular file the owner may write is replaced.
        if (!S_ISREG(st.st_mode)) return fail(-1, "Not a regular file");
        if ((st.st_mode & S_IWUSR) == 0) return fail(-1, "Read-only file");
        w->replace = true;
        w->old_identity = now;
        mode = st.st_mode & 0777;
    }
    w->dir_fd = fcntl(target.dir_fd, F_DUPFD_CLOEXEC, 0);
    if (w->dir_fd < 0) return fail_errno(-1, errno);
    w->fd = create_temp(*w, w->replace ? 0600 : mode);
    if (w->fd < 0) return fail_errno(-1, errno);
    if (w->replace) {
        if (fchown(w->fd, st.st_uid, st.st_gid) != 0) {
            // Another user's file keeps our ownership; its permissions still carry over.
        }
        if (fchmod(w->fd, mode) != 0) return fail_errno(-1, errno);
    }
    writers_.push_back(std::move(w));
    return static_cast<TextHandle>(writers_.size() - 1);
}

void HostDos::write_text(TextHandle handle, const char* text) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers_.size() || !writers_[handle] ||
        text == nullptr)
        return;
    TextWriter& w = *writers_[handle];
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') w.pending.push_back('\r');
        w.pending.push_back(*c);
    }
    if (w.pending.size() >= flush_size) w.flush();
}

int HostDos::close_text(TextHandle handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers_.size() || !writers_[handle])
        return fail(dos_failed, "No such file open");
    std::unique_ptr<TextWriter> w = std::move(writers_[handle]);
    while (!writers_.empty() && !writers_.back()) writers_.pop_back();
    w->flush();
    if (w->printer) {
        if (::close(w->fd) != 0) w->failed = true;
        w->fd = -1;
        const int status = wait_for_child(w->printer_pid);
        w->printer_pid = -1;
        const bool printed = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (w->failed) return fail_errno(dos_failed, w->error);
        return printed ? 0 : fail(dos_failed, "lpr failed");
    }
    const bool synced = w->failed || fsync(w->fd) == 0;
    if (!synced || ::close(w->fd) != 0) {
        if (!w->failed) w->error = errno;
        w->failed = true;
    }
    w->fd = -1;
    // On failure the destructor removes the temporary.
    if (w->failed) return fail_errno(dos_failed, w->error);
    if (!put_in_place(*w))
        return errno == ESTALE ? fail(dos_failed, "changed since it was listed")
                               : fail_errno(dos_failed, errno);
    w->temp_name.clear();
    record_written(*w);
    return 0;
}

void HostDos::record_written(const TextWriter& w) {
    if (!snapshot_ || w.generation != snapshot_->generation) return;
    HostSnapshot& snap = *snapshot_;
    EntryProperties p;
    if (examine_entry(snap.dir_fd, w.target_name.c_str(), p) != Examined::ok) return;
    if (w.index != no_component) {
        snap.examine(w.index);
        if (EntryProperties* known = snap.props(w.index)) *known = p;
        snap.set(w.index, HostSnapshot::gone, false);
        snap.set(w.index, HostSnapshot::vanished, false);
        snap.set(w.index, HostSnapshot::own, true);
        return;
    }
    // A file of the program's own: known by its host name, never listed.
    std::string dos = upper_ascii(w.target_name);
    snap.own_files.push_back(
        OwnFile{w.target_name, is_valid_short_name(dos) ? dos : std::string(), p, false});
}

}  // namespace velk
