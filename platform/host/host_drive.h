// The host drive C: behind the DOS kernel's drive interface, and the kernel's host: each call
// handed to the host DOS as it came, since the host keeps C:'s current directory itself (the
// process's working directory); the date, the host's interpreter, and a viewer run on a
// private copy of another drive's file.
#pragma once

#include <string>
#include <string_view>

#include "platform/drive.h"
#include "platform/host/host_dos.h"

namespace velk {

class HostDrive : public Drive, public KernelHost {
public:
    HostDrive(HostDos& dos, Console& console) : dos_(dos), console_(console) {}

    bool keeps_current_directory() const override { return true; }
    int find_first(const char* path, uint8_t mask, FindRecord& record) override {
        return dos_.find_first(path, mask, record);
    }
    int find_next(FindRecord& record) override { return dos_.find_next(record); }
    int get_attributes(const char* path, uint16_t& attributes) override {
        return dos_.get_attributes(path, attributes);
    }
    int set_attributes(const char* path, uint16_t attributes) override {
        return dos_.set_attributes(path, attributes);
    }
    int delete_file(const char* path) override { return dos_.delete_file(path); }
    int disk_free(DiskFigures& figures) override { return dos_.disk_free(0, figures); }
    uint64_t file_length(const char* path) override { return dos_.file_length(path); }
    long read_text_file(const char* path, char* buffer, std::size_t capacity) override {
        return dos_.read_text_file(path, buffer, capacity);
    }
    TextHandle open_text_write(const char* path) override { return dos_.open_text_write(path); }
    void write_text(TextHandle handle, const char* text) override { dos_.write_text(handle, text); }
    int close_text(TextHandle handle) override { return dos_.close_text(handle); }
    int enter_directory(const char* path, std::string& entered) override;
    int current_directory(char* buffer, std::size_t capacity) override {
        return dos_.current_directory(0, buffer, capacity);
    }
    int full_path(const char* path, char* buffer, std::size_t capacity) override {
        return dos_.full_path(path, buffer, capacity);
    }
    int entry_info(const char* path, EntryInfo& info) override {
        return dos_.entry_info(path, info);
    }
    const char* last_error_text() const override { return dos_.last_error_text(); }

    DosDate get_date() override { return dos_.get_date(); }
    int run_host_command(const char* line) override { return dos_.run_command(line); }
    int view_copy(const char* program, Drive& drive, const char* path) override;

private:
    HostDos& dos_;
    Console& console_;
};

// The name of a viewer's copy of a file stored as `stored_name`: lower case, every byte that
// is not a DOS name character or a dot made '_', and never "", "." or "..".
std::string viewer_copy_name(std::string_view stored_name);

}  // namespace velk
