// What the host DOS's files share: the snapshot of a listed directory, the target of an
// action, entry properties, directory listings, path resolution and starting programs. Only
// the platform's host implementation includes it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_match.h"
#include "platform/dos_path.h"
#include "platform/host/directory_names.h"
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

// The names given in every directory that the run has named, by the directory's device and
// inode: a DOS name once shown or resolved stays its entry's while the program runs.
class NameBook {
public:
    DirectoryNames& of(dev_t dev, ino_t ino);
    // The book of the directory open as `dir_fd`; null when it cannot be examined.
    DirectoryNames* of_fd(int dir_fd);

private:
    std::map<std::pair<dev_t, ino_t>, std::unique_ptr<DirectoryNames>> books_;
};

// A file the program wrote into the listed directory under a name it did not list.
// It stands after the listed entries: entry size() + k is own_files[k].
struct OwnFile {
    std::string host_name;
    std::string dos_name;  // its upper-cased name when that is a valid 8.3 name, else empty
    EntryProperties props;
    bool gone = false;
};

struct HostSnapshot {
    enum Flag : uint8_t { gone = 1, own = 2, vanished = 4 };

    int dir_fd = -1;
    std::string host_path;               // "/" or "/dir/sub"
    std::string dos_path;                // "C:\" or "C:\DIR\SUB"
    std::vector<std::string> dos_parts;  // the short names of dos_path's components
    HostIdentity dir_identity;           // of the directory itself
    DirectoryNames* names = nullptr;     // the names given in the directory for the run
    std::size_t dots = 0;                // '.' and '..' stand first (none at the root)
    std::vector<EntryProperties> dot_props;
    // Per entry after the dots: its id in `names` (none: no DOS name could be formed).
    std::vector<DirectoryNames::Id> ids;
    std::vector<uint8_t> flags;
    // The properties of the entries find next has reached, by entry.
    std::unordered_map<std::size_t, EntryProperties> examined;
    // What find next reports: the one entry a plain name found, or every entry whose DOS
    // name matches the wildcards.
    bool by_name = false;
    std::size_t single = no_component;
    FcbName wanted{};
    bool every = false;
    std::vector<OwnFile> own_files;
    uint8_t mask = 0;  // the attribute mask of find first
    FatTimePacker packer;
    uint64_t generation = 0;

    std::size_t size() const { return dots + ids.size(); }
    bool is_own_file(std::size_t entry) const { return entry >= size(); }
    std::string_view host_name(std::size_t entry) const;
    std::string_view dos_name(std::size_t entry) const;
    bool has(std::size_t entry, Flag flag) const {
        if (entry < dots) return false;
        if (is_own_file(entry))
            return flag == own || (flag == gone && own_files[entry - size()].gone);
        return (flags[entry - dots] & flag) != 0;
    }
    void set(std::size_t entry, Flag flag, bool on);
    // The properties recorded when find next reached the entry; null before.
    EntryProperties* props(std::size_t entry);
    // Examines the entry now (once): false when it vanished.
    bool examine(std::size_t entry, FatTimePacker* packer = nullptr);
    // The entry that a DOS component names, by index: the entry given that DOS name during
    // the run, else the host name equal to it, else the first in byte order equal to it
    // ignoring case; entries deleted through the snapshot no longer count. no_component when
    // none.
    std::size_t find(std::string_view component);
    // True when the entry now at `entry` is the one listed (or one the program wrote there
    // itself, whatever became of it since: its name is the program's own).
    bool still_holds(std::size_t entry, const HostIdentity& now);
    // Builds the index from ids to entries, so that every look-up after costs the same.
    void build_index();

    HostSnapshot() = default;
    HostSnapshot(const HostSnapshot&) = delete;
    HostSnapshot& operator=(const HostSnapshot&) = delete;
    ~HostSnapshot() {
        if (dir_fd >= 0) ::close(dir_fd);
    }

private:
    std::size_t entry_of(DirectoryNames::Id id);
    std::vector<uint32_t> entry_of_id_;                      // built on the first look-up
    std::vector<std::pair<std::size_t, uint32_t>> by_case_;  // hash of the upper-cased name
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
    int error = 0;  // the errno of the write that failed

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
// The same names in one block (no allocation a name).
bool list_names(int dir_fd, NameList& list);
bool list_directory(const std::string& host_path, std::vector<std::string>& names);
// The process's working directory as host components.
bool current_host_parts(std::vector<std::string>& parts);
// The host components a parsed path starts from: the root, or the working directory; false
// for any drive but C:.
bool base_host_parts(const DosPath& path, std::vector<std::string>& parts);
// Resolves one DOS component in a directory: a DOS name given there during the run (its entry
// or nothing), then the exact name, then ignoring case, then the short name.
bool resolve_name(NameBook& book, const std::string& dir_host_path, std::string_view component,
                  std::string& host_name);
// The same in the directory open as `fd` whose given names are `names` (may be null).
bool resolve_in(int fd, DirectoryNames* names, std::string_view component, std::string& host_name);
// Applies DOS components to `parts` ('.' and '..' included); false when one resolves to nothing.
bool resolve_components(NameBook& book, std::vector<std::string>& parts,
                        const std::vector<std::string_view>& components);
// The process's working directory in DOS form ("C:\HOME\ANN"), whatever its length.
bool current_dos_directory(NameBook& book, std::string& out);
// The short names of a host directory's components.
// Each parent is read once by name only (no entry examined), and only the names that can meet
// the component are aliased; the name given stays for the run, so a parent named again is not
// read again.
bool dos_form(NameBook& book, const std::vector<std::string>& host_parts,
              std::vector<std::string>& dos_parts);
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
// (or -1) and the child in `pid`, which gets SIGTERM and SIGHUP passed on until it is waited
// for with wait_for_child.
int start_with_pipe(const std::string& program, pid_t& pid);
// Waits for a child that run_and_wait or start_with_pipe started; its wait status, or -1.
int wait_for_child(pid_t pid);

}  // namespace velk
