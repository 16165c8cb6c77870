// The format of the listing: header, entry lines and end. Every figure is copied from the
// texts that the scan and the summary built; nothing is measured again here.
#include "listing/listing_format.h"

#include <cstdio>
#include <cstring>

#include "listing/listing.h"
#include "platform/dos_names.h"

namespace velk {
namespace {

// A printed page whose entries brought the line counter this far gets one more empty line
// before the summary.
constexpr int extra_line_above = 55;

}  // namespace

void write_listing_header(Program& p, TextHandle file) {
    Dos& dos = p.platform.dos;
    char line[path_max + 40];
    std::snprintf(line, sizeof line, "    VELK 9.1 Listing of %s\n", p.screen.title_path);
    dos.write_text(file, line);
    dos.write_text(file, "    File type flags:  + read only   * hidden   $ system\n");

    // Two digits of the year, as in every date of the listing: 93 for 1993, 05 for 2005.
    const int day = p.table.today_day;
    const int month = p.table.today_month;
    const int year = p.table.today_year % 100;
    switch (p.control.date_style) {
        case 1:
        case 2:
            std::snprintf(line, sizeof line, "    Printout created on %02d.%02d.%02d\n", day, month,
                          year);
            break;
        case 3:
        case 4:
            std::snprintf(line, sizeof line, "    Printout created on %02d-%02d-%02d\n", month, day,
                          year);
            break;
        default:
            std::snprintf(line, sizeof line, "    Printout created on %02d-%02d-%02d\n", year,
                          month, day);
            break;
    }
    dos.write_text(file, line);
    dos.write_text(file,
                   "\n    FILE                SIZE     TOTAL     WASTE  EFF %  TIME     DATE\n");
}

void format_listing_line(const Program& p, const FileEntry& entry, char* line, std::size_t room) {
    // A directory shows the space of its one cluster under both TOTAL and WASTE.
    const bool directory = is_directory(entry);
    const char* total = directory ? p.table.cluster_text : entry.total_text;
    const char* waste = directory ? p.table.cluster_text : entry.waste_text;
    std::snprintf(line, room, "    %-8s %-3s%c  %9s %9s %9s  %-5.1f  %6s   %8s", entry.name,
                  entry.ext, entry.flag_char, entry.size_text, total, waste,
                  static_cast<double>(entry.efficiency), entry.time_text, entry.date_text);
    if (p.control.lower_case != 0) lower_ascii_in_place(line);
}

void write_listing_end(Program& p, TextHandle file, int line_count) {
    Dos& dos = p.platform.dos;
    const bool printer = p.listing.print_to_printer != 0;
    dos.write_text(file, "\n");
    if (printer && line_count > extra_line_above) dos.write_text(file, "\n");
    char line[info_line_room + 16];
    for (int i = 6; i <= 8; ++i) {
        std::snprintf(line, sizeof line, "      %s\n", p.screen.info_text[i]);
        dos.write_text(file, line);
    }
    if (printer) dos.write_text(file, "\f");
}

}  // namespace velk
