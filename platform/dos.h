// The DOS services seam: the MS-DOS calls and the command interpreter that the program uses,
// with DOS-shaped types (the find record, attribute bits, packed dates, drive numbers with
// 1 = A:). The host implementation provides them over the Linux filesystem, the in-memory one
// over records that tests set up. Nothing outside platform/ touches the disk any other way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console.h"

namespace velk {

// Attribute bits as DOS keeps them.
inline constexpr uint8_t attr_read_only = 0x01;
inline constexpr uint8_t attr_hidden = 0x02;
inline constexpr uint8_t attr_system = 0x04;
inline constexpr uint8_t attr_volume = 0x08;
inline constexpr uint8_t attr_directory = 0x10;
inline constexpr uint8_t attr_archive = 0x20;

// Longest path or pattern, terminator included.
inline constexpr std::size_t path_max = 108;

// The DOS search record. The 21 bytes of search state are the implementation's own handle on
// the directory snapshot; the caller never touches them between find first and find next.
struct FindRecord {
    uint8_t search_state[21] = {};
    uint8_t find_attrib = 0;
    uint16_t find_time = 0;  // hour 15-11, minute 10-5, seconds/2 4-0
    uint16_t find_date = 0;  // years since 1980 15-9, month 8-5, day 4-0
    uint64_t find_size = 0;  // 64-bit: files over 4 GiB exist
    char find_name[13] = {};
};

// Packing helpers for the FAT time and date words.
constexpr uint16_t pack_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
constexpr uint16_t pack_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

struct DiskFigures {
    uint64_t cluster_bytes = 0;
    uint64_t free_bytes = 0;
};

struct DosDate {
    int day = 1;
    int month = 1;
    int year = 1980;
};

// Handle of an open text file; negative when the open failed: minus the DOS error code
// where the implementation gives one (-5 access denied), -1 otherwise.
using TextHandle = int;

// What a drive can tell about one entry beyond its DOS name, as labelled lines of text that
// the drive words itself: the host its Linux name, path, type, sizes, owner, permissions and
// time; a FAT drive its stored names, attribute letters, clusters and stored time. The text is
// UTF-8 without control characters (the drive shows each byte that is not text in an escaped
// form), so it can go on any screen as it is.
inline constexpr std::size_t entry_info_max_lines = 16;
inline constexpr std::size_t entry_info_label_room = 16;
inline constexpr std::size_t entry_info_text_room = 1024;

// How a line's text that is wider than its place is shown: over a few rows and then cut in
// the middle (a name, which the user wants whole), or on one row cut in the middle (a path,
// whose two ends say the most).
enum class InfoFit : uint8_t { wrap, cut_middle };

struct EntryInfoLine {
    char label[entry_info_label_room] = {};
    char text[entry_info_text_room] = {};
    InfoFit fit = InfoFit::cut_middle;
};

struct EntryInfo {
    EntryInfoLine lines[entry_info_max_lines];
    std::size_t count = 0;
};

class Dos {
public:
    virtual ~Dos() = default;

    // Find first (4Eh) and find next (4Fh): 0 when a match is in `record`, nonzero otherwise.
    virtual int find_first(const char* pattern, uint8_t mask, FindRecord& record) = 0;
    virtual int find_next(FindRecord& record) = 0;

    // Get and set file attributes (43h): 0 on success.
    virtual int get_attributes(const char* path, uint16_t& attributes) = 0;
    virtual int set_attributes(const char* path, uint16_t attributes) = 0;

    // Delete file (41h): 0 on success. Refuses read-only files and directories.
    virtual int delete_file(const char* path) = 0;

    // Current drive (19h) and select drive (0Eh), 1 = A:.
    virtual int current_drive() = 0;
    virtual void select_drive(int drive) = 0;

    // Current directory of `drive` (0 the default) with drive letter, colon and backslash
    // path, into `buffer` of `capacity` bytes. 0 on success; nonzero for an absent drive or
    // a path that does not fit (nothing is cut).
    virtual int current_directory(int drive, char* buffer, std::size_t capacity) = 0;

    // Change directory (3Bh): 0 on success.
    virtual int change_directory(const char* path) = 0;

    // Full path of a (relative) pattern: 0 on success. On overflow it fails, and `buffer`
    // holds the first capacity - 1 characters for display only.
    virtual int full_path(const char* path, char* buffer, std::size_t capacity) = 0;

    // Disk free space (36h) of `drive` (0 the default): 0 on success.
    virtual int disk_free(int drive, DiskFigures& figures) = 0;

    // Date (2Ah).
    virtual DosDate get_date() = 0;

    // Length of a named file opened for reading; 0 when it can't be opened.
    virtual uint64_t file_length(const char* name) = 0;

    // Reads a whole text file into `buffer` (at most capacity - 1 bytes, NUL-terminated);
    // CR LF arrives as LF. Returns the bytes read, or -1 when it can't be opened.
    virtual long read_text_file(const char* name, char* buffer, std::size_t capacity) = 0;

    // Text files for writing: created or emptied; "prn" in any case is the printer. LF is
    // written as CR LF. Nothing replaces the named file until close_text succeeds.
    virtual TextHandle open_text_write(const char* name) = 0;
    virtual void write_text(TextHandle handle, const char* text) = 0;
    virtual int close_text(TextHandle handle) = 0;

    // Standard output (a text stream: LF goes out as CR LF) and a typed line from standard
    // input, through the console.
    virtual void write_stdout(const char* text) = 0;
    virtual bool read_stdin_line(char* buffer, std::size_t limit) = 0;

    // Runs a command line through the command interpreter and waits for it. 0 when the
    // interpreter carried it out (a program it started may still have failed in its own way);
    // otherwise the DOS error code of why not (a bad command, a directory it could not change
    // to, a file that is not the one listed, a program that could not be started).
    virtual int run_command(const char* line) = 0;

    // What the drive can tell about the entry `path` names, into `info`: 0 on success,
    // otherwise a DOS error code (1 where the drive has nothing to tell).
    virtual int entry_info(const char* path, EntryInfo& info) {
        (void)path;
        info.count = 0;
        return 1;
    }

    // Why the latest call that failed failed, in a few words for the user ("Access denied",
    // "changed since it was listed", "No space left on device"); empty when the
    // implementation has no more to say than the DOS error code. Every call that fails sets
    // it afresh, so it never tells the reason of an earlier failure. The words of the code
    // itself are dos_error_text's (platform/dos_errors.h).
    virtual const char* last_error_text() const { return ""; }
};

}  // namespace velk
