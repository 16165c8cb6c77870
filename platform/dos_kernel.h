// The DOS kernel: the DOS seam over a set of drives. It keeps the current drive, each drive's
// current directory (the host drive keeps its own: the process's working directory), the
// console and the command interpreter's drive commands; it parses every path (an optional
// "X:", '\' or '/' between components) and hands the call to the drive the path names. The
// find record remembers that drive, so find next goes to the same one.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive.h"

namespace velk {

class DosKernel : public Dos {
public:
    // The current drive is C:, which `attach` must give before the kernel is used.
    DosKernel(Console& console, KernelHost& host);

    // Puts `drive` at `letter` (any case), its current directory the root.
    void attach(char letter, Drive& drive);
    bool has_drive(char letter) const;

    int find_first(const char* pattern, uint8_t mask, FindRecord& record) override;
    int find_next(FindRecord& record) override;
    int get_attributes(const char* path, uint16_t& attributes) override;
    int set_attributes(const char* path, uint16_t attributes) override;
    int delete_file(const char* path) override;
    int current_drive() override { return current_; }
    void select_drive(int drive) override;
    int current_directory(int drive, char* buffer, std::size_t capacity) override;
    int change_directory(const char* path) override;
    int full_path(const char* path, char* buffer, std::size_t capacity) override;
    int disk_free(int drive, DiskFigures& figures) override;
    DosDate get_date() override { return host_.get_date(); }
    uint64_t file_length(const char* name) override;
    long read_text_file(const char* name, char* buffer, std::size_t capacity) override;
    TextHandle open_text_write(const char* name) override;
    void write_text(TextHandle handle, const char* text) override;
    int close_text(TextHandle handle) override;
    void write_stdout(const char* text) override;
    bool read_stdin_line(char* buffer, std::size_t limit) override;
    int run_command(const char* line) override;
    int entry_info(const char* path, EntryInfo& info) override;
    const char* last_error_text() const override;

private:
    struct Slot {
        Drive* drive = nullptr;
        std::vector<std::string> cwd;  // the components, as the drive spells them
    };
    // A call routed: the drive, and the path in the form that drive takes.
    struct Routed {
        Slot* slot = nullptr;
        char letter = 0;
        std::string path;
    };
    struct OpenText {
        Drive* drive = nullptr;
        TextHandle handle = -1;
    };

    Slot* slot_of(char letter);
    Slot* slot_of_number(int drive);  // 0 the current drive, 1 = A:
    // The drive a path names and the path for it; false when that drive is absent. With
    // `resolve_last`, '.' and '..' in the last component are applied too (a directory to enter).
    bool route(const char* path, Routed& out, bool resolve_last = false);
    std::string dos_directory(char letter, const Slot& slot) const;
    int failed(const Drive* drive, int code);
    void write_console(std::string_view text);
    int run_cd(std::string_view argument);
    int run_view(std::string_view program, std::string_view argument);

    Console& console_;
    KernelHost& host_;
    std::array<Slot, 26> slots_{};
    int current_ = 3;
    std::vector<OpenText> texts_;
    const Drive* last_failed_ = nullptr;
};

}  // namespace velk
