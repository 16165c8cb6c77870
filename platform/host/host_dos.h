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
#include "platform/dos_path.h"

namespace velk {

class NameBook;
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
    const char* last_error_text() const override { return error_text_.c_str(); }
    int entry_info(const char* path, EntryInfo& info) override;

private:
    // Records why the call fails and gives its DOS error code.
    int fail(int code, const char* why);
    int fail_errno(int code, int error);
    // The directory that a pattern's directory part names, open in `snap` with its host path,
    // DOS form and book of names: the listed directory, the working directory the program
    // moved to, or the first listed one through their handles when the part names them (as
    // DOS names), any other by the path rules.
    bool open_directory_of(std::string_view directory, HostSnapshot& snap);
    // The directory part as DOS names without a look at the disk: typed components applied to
    // the root or to the working directory's DOS form.
    bool lexical_dos(const DosPath& dir, std::string& out);
    // A handle on the directory known as `dos` when the program holds one (the listed
    // directory, the working directory it moved to, the first listed); -1 otherwise. With
    // `into`, its host path and DOS form too.
    int held_directory(const std::string& dos, HostSnapshot* into);
    // Changes to an entry of the listed directory: the one listed, through its handle.
    int enter_entry(const HostTarget& target);
    // Forgets the working directory's handle once the working directory is another.
    void check_here();
    // The working directory in DOS form: as the program last set it, else from the host.
    bool here_dos(std::string& out);
    // Makes `fd` (a directory handle, kept) the working directory known as `dos`.
    int move_here(int fd, std::string dos, std::string host);
    // Finds the entry that an action's path names: through the snapshot when the path's
    // directory is the snapshot's, else by the path rules on the disk.
    bool locate(const char* path, HostTarget& target);
    // True when a target found through the snapshot still has the identity recorded there.
    bool identity_holds(const HostTarget& target) const;
    // True when the target's host path leads, now, to the listed directory and there to the
    // entry with its recorded identity.
    bool path_leads_to(const HostTarget& target);
    void write_console(std::string_view text);
    int run_cd(std::string_view argument);
    int run_viewer(std::string_view program, std::string_view argument);
    int run_batch(std::string_view name);
    TextHandle open_printer();
    // Records a file that close_text has just put in place in the snapshot's directory.
    void record_written(const TextWriter& writer);

    Console& console_;
    std::unique_ptr<NameBook> book_;
    std::unique_ptr<HostSnapshot> snapshot_;
    // A directory the program holds a handle on, with its DOS form and host path.
    struct HeldDirectory {
        int fd = -1;
        std::string dos;
        std::string host;
    };
    HeldDirectory first_listed_;  // for the way back at the end
    HeldDirectory here_;          // the working directory as the program last set it
    HeldDirectory start_;         // the working directory when the program first asked for it
    std::string error_text_;
    uint64_t generation_ = 0;
    std::vector<std::unique_ptr<TextWriter>> writers_;
};

}  // namespace velk
