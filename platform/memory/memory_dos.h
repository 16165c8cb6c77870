// The in-memory DOS for tests: drives of records with exact DOS names, any attribute, packed
// dates and times and 64-bit sizes, cluster sizes and free space per drive or per mounted
// directory, a fixed date, text file contents, a printer record, and logs of the command lines
// run and the files deleted. Its command interpreter knows "cd"; every other line is recorded
// and handed to an optional test hook, so a test can stand in for a batch file or a viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace velk {

class MemoryDos : public Dos {
public:
    explicit MemoryDos(Console& console);
    ~MemoryDos() override;

    // Set-up for tests. Paths are DOS paths with a drive ("C:\\DOS\\README.TXT"); the last
    // component is stored exactly as given. The parent directory must exist; a bad name or a
    // missing parent throws std::invalid_argument. The first drive added becomes current.
    void add_drive(char letter, uint64_t cluster_bytes, uint64_t free_bytes);
    void add_dir(const std::string& path, uint8_t attr = attr_directory,
                 uint16_t date = pack_date(1993, 1, 15), uint16_t time = pack_time(12, 0, 0));
    void add_file(const std::string& path, uint64_t size, uint8_t attr = attr_archive,
                  uint16_t date = pack_date(1993, 1, 15), uint16_t time = pack_time(12, 0, 0));
    // Gives an existing directory the figures of a filesystem of its own (a mounted disk).
    void set_disk_figures(const std::string& dir_path, uint64_t cluster_bytes, uint64_t free_bytes);
    // Contents of a text file, bytes as stored (CR LF line ends); creates the file if needed.
    void set_text(const std::string& path, const std::string& bytes);
    // The stored bytes of a file; throws std::invalid_argument when there is no such file.
    std::string text_of(const std::string& path) const;
    bool exists(const std::string& path) const;
    // Attribute byte of an entry; throws std::invalid_argument when there is none.
    uint8_t attr_of(const std::string& path) const;
    // Sets the current drive and that drive's current directory ("C:\\DOS").
    void set_current(const std::string& dir_path);
    // Makes every call on an existing entry fail with `code` and `text` (as a host entry
    // replaced since it was listed, or one the user may not touch): attributes, delete, change
    // directory, a text file written over it, its information, and a viewer or cd given it.
    void refuse(const std::string& path, int code, const std::string& text);
    // The lines entry_info gives for an entry instead of those made from its record; the
    // first wraps, as a name, the others are cut.
    void set_entry_info(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& lines);

    DosDate date{15, 1, 1993};
    std::vector<std::string> commands;  // every command line run, in order
    std::vector<std::string> deleted;   // every path that delete_file removed, as given
    std::string printer;                // everything written to PRN, CR LF line ends
    // Called with every command line other than a built-in "cd".
    std::function<void(const std::string&)> on_command;

    int find_first(const char* pattern, uint8_t mask, FindRecord& record) override;
    int find_next(FindRecord& record) override;
    int get_attributes(const char* path, uint16_t& attributes) override;
    int set_attributes(const char* path, uint16_t attributes) override;
    int delete_file(const char* path) override;
    int current_drive() override;
    void select_drive(int drive) override;
    int current_directory(int drive, char* buffer, std::size_t capacity) override;
    int change_directory(const char* path) override;
    int full_path(const char* path, char* buffer, std::size_t capacity) override;
    int disk_free(int drive, DiskFigures& figures) override;
    DosDate get_date() override { return date; }
    uint64_t file_length(const char* name) override;
    long read_text_file(const char* name, char* buffer, std::size_t capacity) override;
    TextHandle open_text_write(const char* name) override;
    void write_text(TextHandle handle, const char* text) override;
    int close_text(TextHandle handle) override;
    void write_stdout(const char* text) override;
    bool read_stdin_line(char* buffer, std::size_t limit) override;
    int run_command(const char* line) override;
    int entry_info(const char* path, EntryInfo& info) override;
    const char* last_error_text() const override { return error_text_.c_str(); }

    // The records behind the drives; only memory_dos.cpp knows them.
    struct Node;
    struct Drive;

private:
    struct Location;
    struct Snapshot;
    struct Writer;

    Drive* drive_of_letter(char letter) const;
    bool locate(const std::string& path, Location& where) const;
    Node* resolve(const std::string& path) const;
    Node* parent_for_new(const std::string& path, std::string& name) const;
    void console_text(const std::string& text);
    int run_cd(const std::string& argument);
    // Starts a call: no reason yet. fail gives `code` with `text` as the reason.
    void begin() { error_text_.clear(); }
    int fail(int code, const std::string& text) {
        error_text_ = text;
        return code;
    }
    // The refusal set on the entry `node`, if any: its code (0 for none), the reason set.
    int refusal(const Node* node);

    Console& console_;
    std::vector<std::unique_ptr<Drive>> drives_;
    Drive* current_ = nullptr;
    std::vector<Snapshot> snapshots_;
    std::vector<std::unique_ptr<Writer>> writers_;
    std::string error_text_;
};

}  // namespace velk
