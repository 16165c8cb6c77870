// The file table: the fixed array of FileEntry records that is the program's one model of the
// listed directory, with the counters, byte totals, today's date, the find record, the scan's
// work buffers and the disk figures. Every figure is made into text once, when the scan reads
// the entry; the list, the listing and the sorts only copy or compare the stored texts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/dos.h"

namespace velk {

inline constexpr int table_capacity = 675;

// The text that a directory shows in its size, total and waste columns.
inline constexpr char dir_text[] = "...dir...";

struct FileEntry {
    char name[9] = {};
    char ext[4] = {};
    char size_text[10] = {};
    char total_text[10] = {};
    char waste_text[10] = {};
    char time_text[7] = {};
    char time_key[7] = {};
    char date_text[9] = {};
    int16_t attrib = 0;
    char flag_char = ' ';
    char kind_mark = ' ';
    char date_key[15] = {};
    uint8_t colour = 0;
    uint8_t base_colour = 0;
    uint8_t row = 0;
    uint8_t col = 0;
    float efficiency = 0.0f;
    // Set only by Del: the deletion pass deletes only entries marked so, whatever colours
    // the settings give.
    bool marked = false;
    // The exact values behind the size texts, so the size sort orders by value.
    uint64_t size_value = 0;
    uint64_t waste_value = 0;
    uint64_t total_value = 0;
};

// Whether the entry is a directory: the scan gives a directory dir_text for its size.
inline bool is_directory(const FileEntry& e) {
    return std::strncmp(e.size_text, dir_text, sizeof e.size_text) == 0;
}

// Program-wide state of the file table subsystem (table, scan, space figures).
struct TableState {
    std::array<FileEntry, table_capacity> entries{};
    int16_t entry_count = 0;
    int16_t dir_count = 0;
    int16_t new_count = 0;
    int16_t marked_count = 0;
    uint64_t total_size = 0;
    uint64_t total_waste = 0;
    uint64_t total_space = 0;
    uint64_t new_size = 0;

    int16_t today_day = 1;
    int16_t today_month = 1;
    int16_t today_year = 1980;

    FindRecord find_record{};

    // Work buffers of the scan.
    char base_part[9] = "        ";
    char ext_part[4] = "   ";
    uint64_t slack = 0;

    // Disk figures and summary texts.
    int16_t drive_number = 0;  // 0 the default drive, 1 = A:
    uint64_t cluster_bytes = 0;
    uint64_t free_bytes = 0;
    char number_text[32] = {};
    char cluster_text[24] = {};
    uint64_t efficiency_pct = 0;
};

}  // namespace velk
