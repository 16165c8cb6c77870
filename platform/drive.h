// One drive as the DOS kernel sees it: the services of the DOS seam that act on a path, for
// the files of one drive. The host drive C: and the FAT drives implement it; the kernel keeps
// which drive is current and where each one stands, and hands every call to the drive that its
// path names.
//
// Paths reach a drive in one of two forms. A drive that keeps its own current directory (the
// host, whose current directory is the process's working directory) gets the path as the
// caller typed it. Every other drive gets it from the kernel made absolute on that drive:
// a backslash, then the components joined by backslashes, '.' and '..' already applied and no
// drive letter ("\GAMES\*.EXE", "\" for the root).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos.h"

namespace velk {

// The byte of the find record's search state that tells the kernel which drive a search is
// on; the drives use the bytes before it.
inline constexpr std::size_t search_state_drive_byte = sizeof(FindRecord::search_state) - 1;

// Receives a file: first its stored name (the last component as the drive keeps it), then
// its bytes in order, piece by piece; false from either stops the copy.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool start(const std::string& stored_name) = 0;
    virtual bool put(const void* data, std::size_t length) = 0;
};

class Drive {
public:
    virtual ~Drive() = default;

    // True for a drive whose paths arrive as typed because it keeps its current directory
    // itself.
    virtual bool keeps_current_directory() const { return false; }

    virtual int find_first(const char* path, uint8_t mask, FindRecord& record) = 0;
    virtual int find_next(FindRecord& record) = 0;
    virtual int get_attributes(const char* path, uint16_t& attributes) = 0;
    virtual int set_attributes(const char* path, uint16_t attributes) = 0;
    virtual int delete_file(const char* path) = 0;
    virtual int disk_free(DiskFigures& figures) = 0;
    virtual uint64_t file_length(const char* path) = 0;
    virtual long read_text_file(const char* path, char* buffer, std::size_t capacity) = 0;
    // A negative handle when the open failed: minus the DOS error code where there is one.
    virtual TextHandle open_text_write(const char* path) = 0;
    virtual void write_text(TextHandle handle, const char* text) = 0;
    virtual int close_text(TextHandle handle) = 0;

    // The directory that `path` names, in the drive's own spelling of each component
    // ("\GAMES\DOOM"): 0 when it is a directory that can be entered, else a DOS error. A drive
    // that keeps its current directory moves it there instead.
    virtual int enter_directory(const char* path, std::string& entered) = 0;

    // The current directory of a drive that keeps its own, with drive letter ("C:\HOME"),
    // and the full path of a pattern on it; other drives never get these calls.
    virtual int current_directory(char* buffer, std::size_t capacity) {
        (void)buffer;
        (void)capacity;
        return 15;
    }
    virtual int full_path(const char* path, char* buffer, std::size_t capacity) {
        (void)path;
        (void)buffer;
        (void)capacity;
        return 15;
    }

    // The file that `path` names, for a viewer: 0 when its name and every byte reached
    // `sink`, else a DOS error. A drive that keeps its current directory shows its own files
    // to a viewer directly, through the host's interpreter, and is never asked.
    virtual int copy_file(const char* path, ByteSink& sink) {
        (void)path;
        (void)sink;
        return 5;
    }

    // What the drive can tell about the entry `path` names, as the DOS seam's entry_info.
    virtual int entry_info(const char* path, EntryInfo& info) {
        (void)path;
        info.count = 0;
        return 1;
    }

    virtual const char* last_error_text() const { return ""; }
};

// What the kernel needs from the system beyond the drives: the date, the host's own command
// interpreter (batch files, viewers of the host drive's files, cd on it), and a viewer run on a
// private copy of another drive's file.
class KernelHost {
public:
    virtual ~KernelHost() = default;
    virtual DosDate get_date() = 0;
    virtual int run_host_command(const char* line) = 0;
    // Runs the viewer `program` ("list" or "oclo") on a private copy of the file that `drive`
    // gives for `path`; the copy is gone afterwards. The viewer's status, or -1 when no copy
    // could be made.
    virtual int view_copy(const char* program, Drive& drive, const char* path) = 0;
};

}  // namespace velk
