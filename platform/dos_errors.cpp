// The DOS error codes that the services of this program can give, in the words DOS itself
// uses for them, and the choice between those and the implementation's own words.
#include "platform/dos_errors.h"

#include <cstdio>

namespace velk {
namespace {

struct ErrorWords {
    int code;
    const char* text;
};

constexpr ErrorWords error_words[] = {
    {1, "Invalid function"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {8, "Insufficient memory"},
    {15, "Invalid drive"},
    {16, "Attempt to remove the current directory"},
    {17, "Not the same device"},
    {18, "No more files"},
    {19, "Disk is write-protected"},
    {21, "Drive not ready"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {39, "Insufficient disk space"},
    {80, "File exists"},
    {82, "Cannot make directory entry"},
};

}  // namespace

const char* dos_error_text(int code, char* room, std::size_t capacity) {
    for (const ErrorWords& w : error_words)
        if (w.code == code) return w.text;
    std::snprintf(room, capacity, "DOS error %d", code);
    return room;
}

void failure_reason(const Dos& dos, int code, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    char room[32];
    const char* own = dos.last_error_text();
    const char* text =
        (own != nullptr && own[0] != '\0') ? own : dos_error_text(code, room, sizeof room);
    std::size_t n = 0;
    for (; text[n] != '\0' && n + 1 < capacity; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        out[n] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    out[n] = '\0';
}

}  // namespace velk
