// The in-memory drive adapter: each call handed to the in-memory DOS with the drive's letter.
#include "platform/memory/memory_drive.h"

#include <stdexcept>

#include "platform/dos_names.h"

namespace velk {
namespace {

// Gathers a copied file into a ViewedCopy held by reference, so that object must outlive the sink.
// Both calls accept whatever they get, so a copy into this sink fails only on the drive's side.
class StringSink : public ByteSink {
public:
    explicit StringSink(ViewedCopy& copy) : copy_(copy) {}
    bool start(const std::string& stored_name) override {
        copy_.name = stored_name;
        return true;
    }
    bool put(const void* data, std::size_t length) override {
        copy_.bytes.append(static_cast<const char*>(data), length);
        return true;
    }

private:
    ViewedCopy& copy_;
};

}  // namespace

MemoryDrive::MemoryDrive(MemoryDos& dos, char letter, bool keeps_current_directory)
    : dos_(dos), letter_(letter), keeps_(keeps_current_directory) {}

// Logs the path before adding the letter, so paths shows what the caller passed, with null logged
// as an empty string. A path whose second character is a colon keeps its own letter; on drive D,
// "\\A.TXT" becomes "D:\\A.TXT".
std::string MemoryDrive::on_drive(const char* path) {
    std::string text = path == nullptr ? "" : path;
    paths.push_back(text);
    if (text.size() >= 2 && text[1] == ':') return text;
    return std::string(1, letter_) + ":" + text;
}

int MemoryDrive::find_first(const char* path, uint8_t mask, FindRecord& record) {
    return dos_.find_first(on_drive(path).c_str(), mask, record);
}

int MemoryDrive::find_next(FindRecord& record) { return dos_.find_next(record); }

int MemoryDrive::get_attributes(const char* path, uint16_t& attributes) {
    return dos_.get_attributes(on_drive(path).c_str(), attributes);
}

int MemoryDrive::set_attributes(const char* path, uint16_t attributes) {
    return dos_.set_attributes(on_drive(path).c_str(), attributes);
}

int MemoryDrive::delete_file(const char* path) { return dos_.delete_file(on_drive(path).c_str()); }

int MemoryDrive::disk_free(DiskFigures& figures) {
    // Drives count from 1, so 'C' gives 3. The letter must be upper case: 'c' would give 35.
    return dos_.disk_free(letter_ - 'A' + 1, figures);
}

uint64_t MemoryDrive::file_length(const char* path) {
    return dos_.file_length(on_drive(path).c_str());
}

long MemoryDrive::read_text_file(const char* path, char* buffer, std::size_t capacity) {
    return dos_.read_text_file(on_drive(path).c_str(), buffer, capacity);
}

TextHandle MemoryDrive::open_text_write(const char* path) {
    // Null becomes an empty string before the comparison. PRN in any case bypasses on_drive, so it
    // leaves no entry in paths.
    const std::string text = path == nullptr ? "" : path;
    // The printer has no drive.
    if (equal_ignoring_case(text, "prn")) return dos_.open_text_write(path);
    return dos_.open_text_write(on_drive(path).c_str());
}

void MemoryDrive::write_text(TextHandle handle, const char* text) { dos_.write_text(handle, text); }

int MemoryDrive::close_text(TextHandle handle) { return dos_.close_text(handle); }

// Changes directory first, then reads the result back, so the caller gets the path as the DOS
// reports it. On failure entered is left untouched.
int MemoryDrive::enter_directory(const char* path, std::string& entered) {
    const int code = dos_.change_directory(on_drive(path).c_str());
    if (code != 0) return code;
    char buffer[path_max];
    if (dos_.current_directory(letter_ - 'A' + 1, buffer, sizeof buffer) != 0) return 3;
    entered = std::string(buffer).substr(2);  // without "X:"
    return 0;
}

int MemoryDrive::current_directory(char* buffer, std::size_t capacity) {
    return dos_.current_directory(letter_ - 'A' + 1, buffer, capacity);
}

int MemoryDrive::full_path(const char* path, char* buffer, std::size_t capacity) {
    return dos_.full_path(on_drive(path).c_str(), buffer, capacity);
}

int MemoryDrive::copy_file(const char* path, ByteSink& sink) {
    const std::string full = on_drive(path);
    std::string bytes;
    try {
        // text_of reports a missing file by throwing, which becomes code 2 here, before the sink
        // has been started.
        bytes = dos_.text_of(full);
    } catch (const std::invalid_argument&) {
        return 2;
    }
    // on_drive guarantees a colon, so a separator is always found: "D:A.TXT" cuts at 1 and leaves
    // "A.TXT".
    const std::size_t cut = full.find_last_of("\\/:");
    if (!sink.start(full.substr(cut + 1))) return 5;
    // An empty file still gets one put, of zero bytes.
    return sink.put(bytes.data(), bytes.size()) ? 0 : 5;
}

int MemoryDrive::entry_info(const char* path, EntryInfo& info) {
    return dos_.entry_info(on_drive(path).c_str(), info);
}

// Records the viewing without running the program. The copy joins viewed only once complete, so a
// failure adds nothing, and any drive error becomes -1.
int MemoryKernelHost::view_copy(const char* program, Drive& drive, const char* path) {
    ViewedCopy copy;
    copy.program = program;
    StringSink sink(copy);
    if (drive.copy_file(path, sink) != 0) return -1;
    viewed.push_back(std::move(copy));
    return 0;
}

}  // namespace velk
