// A FAT file system as a drive of the DOS kernel. Find first takes a snapshot of the listed
// directory's entries; later actions on an entry of that directory go through the snapshot's
// record, so a change checks the entry the user saw, and fails when it changed behind the
// program's back. Paths arrive from the kernel absolute ("\GAMES\*.EXE").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive.h"
#include "platform/fat/fat_volume.h"

namespace velk {

class FatDrive : public Drive {
public:
    // `clock` gives today's time and date for a file the drive writes.
    FatDrive(std::unique_ptr<FatVolume> volume, std::function<FatStamp()> clock);
    ~FatDrive() override;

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
    int copy_file(const char* path, ByteSink& sink) override;
    // The stored short name and long name, the attribute letters, the first cluster, the
    // clusters and the space they take, and the stored time and date.
    int entry_info(const char* path, EntryInfo& info) override;
    const char* last_error_text() const override { return error_text_.c_str(); }

    FatVolume& volume() { return *volume_; }

private:
    struct Snapshot {
        uint32_t directory = 0;
        std::vector<FatEntry> entries;
        std::vector<bool> gone;  // deleted through the snapshot
        std::vector<std::size_t> matches;
        uint32_t generation = 0;
    };
    struct Writer {
        uint32_t directory = 0;
        std::string name;
        std::string contents;
        bool open = true;
    };
    // The entry an action's path names: the snapshot's record when the path is in the listed
    // directory, else as the disk holds it now. `index` is the snapshot's, or none.
    int locate(const char* path, FatEntry*& entry, FatEntry& scratch, std::size_t& index);
    int fail(const FatResult& result);
    int fail(int dos_error, const char* reason);

    std::unique_ptr<FatVolume> volume_;
    std::function<FatStamp()> clock_;
    std::unique_ptr<Snapshot> snapshot_;
    uint32_t generation_ = 0;
    std::vector<Writer> writers_;
    std::string error_text_;
};

// The texts of the information box: a stored short name with every byte that is not printable
// ASCII as a backslash and three octal digits, and a stored long name in UTF-8 with every
// control character and every unpaired surrogate as \uXXXX.
std::string shown_short_name(std::string_view stored);
std::string shown_long_name(std::u16string_view stored);

}  // namespace velk
