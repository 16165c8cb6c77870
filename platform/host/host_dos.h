// The DOS services over the Linux host filesystem: drive C: is the host root, its current
// directory the process's working directory; every entry is shown under its short name; find
// first takes a snapshot of the listed directory through which later actions on its entries
// go, so that no action touches a file other than the one shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace velk {

struct HostSnapshot;
struct HostTarget;
struct TextWriter;

class HostDos : public Dos {
public:
    explicit HostDos(Console& console);
    ~HostDos() override;
    HostDos(const HostDos&) = delete;
    HostDos& operator=(const HostDos&) = delete;

    int find_first(const char* pattern, uint8_t mask, FindRecord& record) override;
    int find_next(FindRecord& record) override;
    int get_attributes(const char* path, uint16_t& attributes) override;
    int set_attributes(const char* path, uint16_t attributes) override;
    int delete_file(const char* path) override;
    int current_drive() override { return 3; }
    void select_drive(int) override {}
    int current_directory(int drive, char* buffer, std::size_t capacity) override;
    int change_directory(const char* path) override;
    int full_path(const char* path, char* buffer, std::size_t capacity) override;
    int disk_free(int drive, DiskFigures& figures) override;
    DosDate get_date() override;
    uint64_t file_length(const char* name) override;
    long read_text_file(const char* name, char* buffer, std::size_t capacity) override;
    TextHandle open_text_write(const char* name) override;
    void write_text(TextHandle handle, const char* text) override;
    int close_text(TextHandle handle) override;
    void write_stdout(const char* text) override;
    bool read_stdin_line(char* buffer, std::size_t limit) override;
    int run_command(const char* line) override;
    int entry_info(const char* path, EntryInfo& info) override;

private:
    // Finds the entry that an action's path names: through the snapshot when the path's
    // directory is the snapshot's, else by the path rules on the disk.
    bool locate(const char* path, HostTarget& target);
    // True when a target found through the snapshot still has the identity recorded there.
    bool identity_holds(const HostTarget& target) const;
    // The short names of a host directory's components: the listed directory's as its
    // listing recorded them, any other's by the disk.
    bool directory_dos_form(const std::vector<std::string>& host_parts,
                            std::vector<std::string>& dos_parts) const;
    void write_console(std::string_view text);
    int run_cd(std::string_view argument);
    int run_viewer(std::string_view program, std::string_view argument);
    int run_batch(std::string_view name);
    TextHandle open_printer();
    // Records a file that close_text has just put in place in the snapshot's directory.
    void record_written(const TextWriter& writer);

    Console& console_;
    std::unique_ptr<HostSnapshot> snapshot_;
    uint64_t generation_ = 0;
    std::vector<std::unique_ptr<TextWriter>> writers_;
};

}  // namespace velk
