// The DOS of a run that writes its listing to standard output: every service of the DOS it
// stands in front of, and besides the text files of that DOS one text handle on file
// descriptor 1, written in the form a Linux pipe or terminal expects: LF line ends and the
// code page 437 characters from 80h up in UTF-8.
#pragma once

#include <string>

#include "platform/dos.h"

namespace velk {

class StandardOutputDos : public Dos {
public:
    explicit StandardOutputDos(Dos& dos) : dos_(dos) {}

    // The handle on standard output, for write_text and close_text.
    TextHandle open_standard_output();
    void write_text(TextHandle handle, const char* text) override;
    // Standard output: 0 when every byte went out, else 1 and nothing more is written.
    int close_text(TextHandle handle) override;

    // Why standard output failed (an errno value), 0 while it has not; EPIPE when its
    // reader went away.
    int output_error() const { return error_; }

    // Everything else is the DOS's own.
    int find_first(const char* pattern, uint8_t mask, FindRecord& record) override {
        return dos_.find_first(pattern, mask, record);
    }
    int find_next(FindRecord& record) override { return dos_.find_next(record); }
    int get_attributes(const char* path, uint16_t& attributes) override {
        return dos_.get_attributes(path, attributes);
    }
    int set_attributes(const char* path, uint16_t attributes) override {
        return dos_.set_attributes(path, attributes);
    }
    int delete_file(const char* path) override { return dos_.delete_file(path); }
    int current_drive() override { return dos_.current_drive(); }
    void select_drive(int drive) override { dos_.select_drive(drive); }
    int current_directory(int drive, char* buffer, std::size_t capacity) override {
        return dos_.current_directory(drive, buffer, capacity);
    }
    int change_directory(const char* path) override { return dos_.change_directory(path); }
    int full_path(const char* path, char* buffer, std::size_t capacity) override {
        return dos_.full_path(path, buffer, capacity);
    }
    int disk_free(int drive, DiskFigures& figures) override {
        return dos_.disk_free(drive, figures);
    }
    DosDate get_date() override { return dos_.get_date(); }
    uint64_t file_length(const char* name) override { return dos_.file_length(name); }
    long read_text_file(const char* name, char* buffer, std::size_t capacity) override {
        return dos_.read_text_file(name, buffer, capacity);
    }
    TextHandle open_text_write(const char* name) override { return dos_.open_text_write(name); }
    void write_stdout(const char* text) override { dos_.write_stdout(text); }
    bool read_stdin_line(char* buffer, std::size_t limit) override {
        return dos_.read_stdin_line(buffer, limit);
    }
    int run_command(const char* line) override { return dos_.run_command(line); }
    const char* last_error_text() const override { return dos_.last_error_text(); }

private:
    void flush();

    Dos& dos_;
    bool open_ = false;
    int error_ = 0;
    std::string pending_;
};

}  // namespace velk
