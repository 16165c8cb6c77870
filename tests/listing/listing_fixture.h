// A listed directory with its summary texts, a way to put entries into the table the way the
// scan stores them, and a program over the in-memory screen and DOS that holds them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"
#include "state/program.h"

namespace velk::testing {

// Puts the summary of a listed C:\DOS with a 2,048-byte cluster, dated 15 January 1993, into
// the program, as the scan and the summary leave it.
inline void set_listed_directory(Program& p) {
    std::strcpy(p.screen.title_path, "C:\\DOS\\*.*");
    std::strcpy(p.table.cluster_text, "2048");
    p.table.cluster_bytes = 2048;
    std::strcpy(p.screen.info_text[6], "3 file(s): 5,329 bytes  1 directory");
    std::strcpy(p.screen.info_text[7],
                "Space used: 8,192 bytes [2,863 bytes dead]  Efficiency 65%");
    std::strcpy(p.screen.info_text[8],
                "Minimum file space: 2,048 bytes      1,234,432 bytes free.");
    p.table.today_day = 15;
    p.table.today_month = 1;
    p.table.today_year = 1993;
}

inline FileEntry& next_entry(Program& p, const char* name, const char* ext, const char* time,
                             const char* date) {
    FileEntry& e = p.table.entries[p.table.entry_count++];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.ext, sizeof e.ext, "%s", ext);
    std::snprintf(e.time_text, sizeof e.time_text, "%s", time);
    std::snprintf(e.date_text, sizeof e.date_text, "%s", date);
    return e;
}

// Appends a file entry with its texts made as the scan makes them: the name as stored
// (padded to 8 when there is an extension), sizes with "%8ld", the efficiency capped at
// 99.9 unless the file fills its clusters exactly.
inline FileEntry& add_file(Program& p, const char* name, const char* ext, uint64_t size,
                           const char* time, const char* date, char flag = ' ') {
    FileEntry& e = next_entry(p, name, ext, time, date);
    const uint64_t cluster = p.table.cluster_bytes;
    const uint64_t rest = size % cluster;
    const uint64_t slack = rest == 0 ? 0 : cluster - rest;
    std::snprintf(e.size_text, sizeof e.size_text, "%8llu", static_cast<unsigned long long>(size));
    std::snprintf(e.total_text, sizeof e.total_text, "%8llu",
                  static_cast<unsigned long long>(size + slack));
    std::snprintf(e.waste_text, sizeof e.waste_text, "%8llu",
                  static_cast<unsigned long long>(slack));
    double eff = 0.0;
    if (size != 0) eff = slack == 0 ? 100.0 : 100.0 * size / (size + slack);
    if (slack != 0 && eff > 99.9) eff = 99.9;
    e.efficiency = static_cast<float>(eff);
    e.flag_char = flag;
    e.kind_mark = ' ';
    return e;
}

inline FileEntry& add_dir(Program& p, const char* name, const char* time, const char* date) {
    FileEntry& e = next_entry(p, name, "   ", time, date);
    std::strcpy(e.size_text, "...dir...");
    std::strcpy(e.total_text, "...dir...");
    std::strcpy(e.waste_text, "...dir...");
    e.efficiency = 0.0f;
    e.kind_mark = 'x';
    e.attrib = attr_directory;
    return e;
}

// Entries E0001, E0002, ... of 1,000 bytes each.
inline void add_numbered_files(Program& p, int count) {
    char name[9] = "E0000   ";
    for (int i = 1; i <= count; ++i) {
        for (int d = 4, n = i; d >= 1; --d, n /= 10) name[d] = static_cast<char>('0' + n % 10);
        add_file(p, name, "DAT", 1000, "09:30a", "01-15-93");
    }
}

// A program over the in-memory screen and DOS with that listed directory.
class ListingFixture : public ::testing::Test {
protected:
    ListingFixture() {
        dos.add_drive('C', 2048, 1234432);
        dos.add_dir("C:\\DOS");
        set_listed_directory(p);
    }

    FileEntry& add_file(const char* name, const char* ext, uint64_t size, const char* time,
                        const char* date, char flag = ' ') {
        return testing::add_file(p, name, ext, size, time, date, flag);
    }
    FileEntry& add_dir(const char* name, const char* time, const char* date) {
        return testing::add_dir(p, name, time, date);
    }
    void add_numbered_files(int count) { testing::add_numbered_files(p, count); }

    // Answers the p key's question with `name`.
    void type_name(const std::string& name) { video.memory_console.lines.push_back(name); }

    MemoryVideo video;
    MemoryDos dos{video.console()};
    Program p{video, dos};
};

// The header as it stands over a listing of C:\DOS\*.* made on 15 January 1993 in date
// style 3, CR LF line ends.
inline const std::string header_1993 =
    "    VELK 9.1 Listing of C:\\DOS\\*.*\r\n"
    "    File type flags:  + read only   * hidden   $ system\r\n"
    "    Printout created on 01-15-93\r\n"
    "\r\n"
    "    FILE                SIZE     TOTAL     WASTE  EFF %  TIME     DATE\r\n";

inline const std::string summary_lines =
    "      3 file(s): 5,329 bytes  1 directory\r\n"
    "      Space used: 8,192 bytes [2,863 bytes dead]  Efficiency 65%\r\n"
    "      Minimum file space: 2,048 bytes      1,234,432 bytes free.\r\n";

}  // namespace velk::testing
