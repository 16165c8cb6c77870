// What the host DOS's files share: the snapshot of a listed directory, the target of an
// action, entry properties, directory listings, path resolution and starting programs. Only
// the platform's host implementation includes it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_path.h"
#include "platform/host/short_names.h"

namespace velk {

// Device, inode and type of an entry itself (not of a link's target), and its birth time
// where the filesystem keeps one: an inode number freed by a delete is soon given to a new
// file, which then differs only in that.
struct HostIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t type = 0;
    bool known = false;
    bool has_birth = false;
    int64_t birth_sec = 0;
    uint32_t birth_nsec = 0;
    int64_t change_sec = 0;  // the status change time
    uint32_t change_nsec = 0;
    // A filesystem reuses an inode number at once, so the number alone does not tell a file
    // made again under the same name from the listed one: the birth time does, and where the
    // filesystem keeps none, the status change time, which any later change of the file
    // moves too (the program's own changes update the snapshot's record). A directory's
    // status changes with every name made in it, and nothing is ever removed or changed
    // through one, so for a directory the number is enough there.
    bool same_as(const HostIdentity& now) const {
        if (!known || !now.known || now.dev != dev || now.ino != ino || now.type != type)
            return false;
        if (has_birth && now.has_birth)
            return now.birth_sec == birth_sec && now.birth_nsec == birth_nsec;
        if (type == S_IFDIR) return true;
        return now.change_sec == change_sec && now.change_nsec == change_nsec;
    }
};

// The status and identity of the entry `name` in `dir_fd` itself, not of a link's target (an
// empty name: the file that `dir_fd` is open on). False, with errno set, when it cannot be
// examined.
bool examine_self(int dir_fd, const char* name, struct stat& st, HostIdentity& identity);

// An entry as find first/next reports it.
struct EntryProperties {
    uint8_t attrib = 0;
    uint16_t time = 0;
    uint16_t date = pack_date(1980, 1, 1);
    uint64_t size = 0;
    HostIdentity identity;
};

enum class Examined { ok, vanished, failed };

// Modification time as FAT date and time words in local time, clamped to 1980..2107.
void pack_fat_time(time_t when, uint16_t& date, uint16_t& time);

// pack_fat_time remembering its last time: the entries of one directory often share theirs.
// One serves one listing, so that a change of time zone between listings is seen.
class FatTimePacker {
public:
    void pack(time_t when, uint16_t& date, uint16_t& time);

private:
    bool known_ = false;
    time_t when_ = 0;
    uint16_t date_ = 0;
    uint16_t time_ = 0;
};

// The properties of `name` in the directory `dir_fd`: directory, read-only, hidden, system and
// archive bits, size and packed date; a link to a regular file shows its target's.
Examined examine_entry(int dir_fd, const char* name, EntryProperties& out,
                       FatTimePacker* packer = nullptr);
// The properties from the entry's own status and its target's (null when a link leads
// nowhere); the identity is left for the caller.
EntryProperties properties_of(std::string_view name, const struct stat& self,
                              const struct stat* target, FatTimePacker* packer = nullptr);

struct HostSnapshot {
    int dir_fd = -1;
    std::string host_path;               // "/" or "/dir/sub"
    std::string dos_path;                // "C:\" or "C:\DIR\SUB"
    std::vector<std::string> dos_parts;  // the short names of dos_path's components
    std::vector<std::string> host_names;
    std::vector<std::string> dos_names;
    std::vector<EntryProperties> props;
    std::vector<bool> gone;            // deleted through the snapshot
    std::vector<bool> own;             // written by the program itself after the listing
    std::vector<std::size_t> matches;  // the entries find first/next report, in order
    uint64_t generation = 0;
    // True when the entry now at `index` is the one listed (or one the program wrote there
    // itself, whatever became of it since: its name is the program's own).
    bool still_holds(std::size_t index, const HostIdentity& now) const {
        return own[index] || props[index].identity.same_as(now);
    }
    void reserve(std::size_t entries) {
        host_names.reserve(entries);
        dos_names.reserve(entries);
        props.reserve(entries);
        matches.reserve(entries);
    }
    HostSnapshot() = default;
    HostSnapshot(const HostSnapshot&) = delete;
    HostSnapshot& operator=(const HostSnapshot&) = delete;
    ~HostSnapshot() {
        if (dir_fd >= 0) ::close(dir_fd);
    }
};

// The place an action works on: a directory handle and a name in it.
struct HostTarget {
    int dir_fd = -1;
    bool owns_fd = false;
    std::string dir_host_path;
    std::string name;  // the host name found, or the last component as typed
    bool found = false;
    HostSnapshot* snapshot = nullptr;  // set when resolved through the snapshot
    std::size_t index = no_component;
    HostTarget() = default;
    HostTarget(const HostTarget&) = delete;
    HostTarget& operator=(const HostTarget&) = delete;
    ~HostTarget() {
        if (owns_fd && dir_fd >= 0) ::close(dir_fd);
    }
    std::string host_path() const {
        return dir_host_path == "/" ? "/" + name : dir_host_path + "/" + name;
    }
};

// A text file being written (or the printer pipe), until close_text.
struct TextWriter {
    int fd = -1;
    bool printer = false;
    pid_t printer_pid = -1;
    int dir_fd = -1;  // owned duplicate of the directory's handle
    std::string temp_name;
    std::string target_name;
    bool replace = false;  // an existing file is replaced
    HostIdentity old_identity;
    uint64_t generation = 0;  // of the snapshot the target was found through, else 0
    std::size_t index = no_component;
    std::string pending;
    bool failed = false;

    TextWriter() = default;
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    ~TextWriter();
    void flush();
};

// "/" followed by the components joined by '/'.
std::string host_path_of(const std::vector<std::string>& parts, std::size_t count = SIZE_MAX);
// Host names of a directory in directory order, without '.' and '..'; false when unreadable.
bool list_directory(int dir_fd, std::vector<std::string>& names);
bool list_directory(const std::string& host_path, std::vector<std::string>& names);
// The process's working directory as host components.
bool current_host_parts(std::vector<std::string>& parts);
// The host components a parsed path starts from: the root, or the working directory; false
// for any drive but C:.
bool base_host_parts(const DosPath& path, std::vector<std::string>& parts);
// Resolves one DOS component in a directory: exact name, then ignoring case, then short name.
bool resolve_name(const std::string& dir_host_path, std::string_view component,
                  std::string& host_name);
// Applies DOS components to `parts` ('.' and '..' included); false when one resolves to nothing.
bool resolve_components(std::vector<std::string>& parts,
                        const std::vector<std::string_view>& components);
// The process's working directory in DOS form ("C:\HOME\ANN"), whatever its length.
bool current_dos_directory(std::string& out);
// The short names of a host directory's components.
bool dos_form(const std::vector<std::string>& host_parts, std::vector<std::string>& dos_parts);
// Copies `text` with its terminator into `buffer`; false (nothing cut) when it does not fit.
bool copy_fitting(const std::string& text, char* buffer, std::size_t capacity);

// An executable regular file `name` in an absolute entry of PATH; empty when there is none.
std::string find_on_path(std::string_view name);
// The command line of the viewer `program` ("list" or "oclo"): the program of that name on
// PATH, else $PAGER split on blanks, else less, else more; empty when there is none. The
// file to show is added as the last argument.
std::vector<std::string> viewer_command(std::string_view program);
// Runs `program` with `argv` and waits, ignoring SIGINT and SIGQUIT meanwhile. `keep_fd` stays
// open in the child; with `use_terminal` the child gets /dev/tty (when there is one) on its
// standard streams. Returns the wait status, or -1 when it could not start.
int run_and_wait(const std::string& program, const std::vector<std::string>& argv, int keep_fd,
                 bool use_terminal);
// Starts `program` reading from a pipe, its output to /dev/null. Returns the pipe's write end
// (or -1) and the child in `pid`.
int start_with_pipe(const std::string& program, pid_t& pid);

}  // namespace velk
