// One drive of the in-memory DOS as the DOS kernel's drive, and the kernel's host over the
// in-memory DOS: tests and benchmarks put a kernel over several such drives to see its
// routing and its current directories. A drive made to keep its current directory stands in
// for the host drive; the others get paths made absolute by the kernel, like FAT drives.
#pragma once

#include <string>
#include <vector>

#include "platform/drive.h"
#include "platform/memory/memory_dos.h"

namespace velk {

class MemoryDrive : public Drive {
public:
    MemoryDrive(MemoryDos& dos, char letter, bool keeps_current_directory = false);

    bool keeps_current_directory() const override { return keeps_; }
    int find_first(const char* path, uint8_t mask, FindRecord& record) override;
    int find_next(FindRecord& record) override;
    int get_attributes(const char* path, uint16_t& attributes) override;
    int set_attributes(const char* path, uint16_t attributes) override;
    int delete_file(const char* path) override;
    int disk_free(DiskFigures& figures) override;
    uint64_t file_length(const char* path) override;
    long read_text_file(const char* path, char* buffer, std::size_t capacity) override;
    TextHandle open_text_write(const char* path) override;
    void write_text(TextHandle handle, const char* text) override;
    int close_text(TextHandle handle) override;
    int enter_directory(const char* path, std::string& entered) override;
    int current_directory(char* buffer, std::size_t capacity) override;
    int full_path(const char* path, char* buffer, std::size_t capacity) override;
    int copy_file(const char* path, ByteSink& sink) override;
    int entry_info(const char* path, EntryInfo& info) override;

    // Every path the drive was handed, as it arrived.
    std::vector<std::string> paths;

private:
    // The path as the in-memory DOS takes it: with this drive's letter.
    std::string on_drive(const char* path);

    MemoryDos& dos_;
    char letter_;
    bool keeps_;
};

// A viewer run through the kernel on a drive's file: the program, the stored name and the
// bytes of the copy it was shown.
struct ViewedCopy {
    std::string program;
    std::string name;
    std::string bytes;
};

class MemoryKernelHost : public KernelHost {
public:
    explicit MemoryKernelHost(MemoryDos& dos) : dos_(dos) {}
    DosDate get_date() override { return dos_.get_date(); }
    int run_host_command(const char* line) override { return dos_.run_command(line); }
    int view_copy(const char* program, Drive& drive, const char* path) override;

    std::vector<ViewedCopy> viewed;

private:
    MemoryDos& dos_;
};

}  // namespace velk
