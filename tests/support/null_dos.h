// A DOS that has no drives, for tests of code that needs the seam but never uses it.
#pragma once

#include "platform/dos.h"

namespace velk {

// Answers each call with a fixed result and keeps no state, so a test can derive from it and
// override just the calls it needs. Searches end at once with 18, and the calls on files and paths
// fail with a DOS error code. Records and buffers passed in are left unwritten, so callers must
// look at the result first.
class NullDos : public Dos {
public:
    int find_first(const char*, uint8_t, FindRecord&) override { return 18; }
    int find_next(FindRecord&) override { return 18; }
    int get_attributes(const char*, uint16_t&) override { return 2; }
    int set_attributes(const char*, uint16_t) override { return 2; }
    int delete_file(const char*) override { return 2; }
    int current_drive() override { return 3; }
    void select_drive(int) override {}
    int current_directory(int, char*, std::size_t) override { return 15; }
    int change_directory(const char*) override { return 3; }
    int full_path(const char*, char*, std::size_t) override { return 3; }
    int disk_free(int, DiskFigures&) override { return 15; }
    // A fixed day keeps results that depend on the date the same on each run.
    DosDate get_date() override { return DosDate{15, 1, 1993}; }
    uint64_t file_length(const char*) override { return 0; }
    long read_text_file(const char*, char*, std::size_t) override { return -1; }
    TextHandle open_text_write(const char*) override { return -1; }
    void write_text(TextHandle, const char*) override {}
    int close_text(TextHandle) override { return 1; }
    void write_stdout(const char*) override {}
    bool read_stdin_line(char*, std::size_t) override { return false; }
    int run_command(const char*) override { return 1; }
};

}  // namespace velk
