// The disk figures of the listed drive and the three summary lines of a listing (page 3 of
// the bottom information lines, printed again after the entries of a written listing), and
// the 9-character size texts of the table.
#include "table/summary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "table/decimal.h"

namespace velk {
namespace {

// The summary lines are lines 1 to 3 of information page 3.
constexpr int summary_first_line = 6;

// Appends to a line of info_line_room bytes; what does not fit is cut, never overrun.
[[gnu::format(printf, 2, 3)]] void append(char* line, const char* format, ...) {
    const std::size_t used = std::strlen(line);
    if (used + 1 >= info_line_room) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + used, info_line_room - used, format, args);
    va_end(args);
}

// Whole percent of `part` in `whole` (part <= whole), truncated, for any 64-bit values.
uint64_t whole_percent(uint64_t part, uint64_t whole) {
    __extension__ using Wide = unsigned __int128;
    return static_cast<uint64_t>(static_cast<Wide>(part) * 100u / whole);
}

}  // namespace

void read_disk_space(Program& p) {
    DiskFigures figures;
    // An answer for no drive at all leaves the figures as they were, so the cluster size
    // that the scan divides by never becomes 0 this way.
    if (p.platform.dos.disk_free(p.table.drive_number, figures) != 0) return;
    p.table.cluster_bytes = figures.cluster_bytes;
    p.table.free_bytes = figures.free_bytes;
}

void format_thousands(Program& p, uint64_t value) {
    const unsigned long long m = value / 1'000'000;
    const unsigned long long r = value % 1'000'000;
    const unsigned long long t = r / 1000;
    const unsigned long long u = r % 1000;
    char* out = p.table.number_text;
    const std::size_t room = sizeof p.table.number_text;
    if (m != 0)
        std::snprintf(out, room, "%llu,%03llu,%03llu", m, t, u);
    else if (t != 0)
        std::snprintf(out, room, "%llu,%03llu", t, u);
    else
        std::snprintf(out, room, "%llu", u);
}

void build_summary(Program& p) {
    TableState& t = p.table;
    char* line1 = p.screen.info_text[summary_first_line];
    char* line2 = p.screen.info_text[summary_first_line + 1];
    char* line3 = p.screen.info_text[summary_first_line + 2];
    line1[0] = line2[0] = line3[0] = '\0';

    format_thousands(p, t.total_size);
    append(line1, "%d file(s): %s bytes", t.entry_count - t.dir_count, t.number_text);
    if (t.new_size != 0) {
        format_thousands(p, t.new_size);
        append(line1, " (%d new: %s bytes)", t.new_count, t.number_text);
    }
    if (t.dir_count == 1)
        append(line1, "  %d directory", t.dir_count);
    else if (t.dir_count != 0)
        append(line1, "  %d directories", t.dir_count);

    if (t.total_space != 0) {
        format_thousands(p, t.total_space);
        append(line2, "Space used: %s bytes ", t.number_text);
        format_thousands(p, t.total_waste);
        append(line2, "[%s bytes dead] ", t.number_text);
        t.efficiency_pct = whole_percent(t.total_size, t.total_space);
        append(line2, " Efficiency %llu%%", static_cast<unsigned long long>(t.efficiency_pct));
    }

    std::snprintf(t.cluster_text, sizeof t.cluster_text, "%llu",
                  static_cast<unsigned long long>(t.cluster_bytes));
    format_thousands(p, t.cluster_bytes);
    append(line3, "Minimum file space: %s bytes     ", t.number_text);
    if (t.free_bytes > 1'000'000'000) {
        append(line3, "   %8.1f Mb free.", static_cast<double>(t.free_bytes) / 1048576.0);
    } else {
        format_thousands(p, t.free_bytes);
        append(line3, " %s bytes free.", t.number_text);
    }
}

void format_size_text(uint64_t value, char* out, std::size_t capacity) {
    if (value < 1'000'000'000) {
        put_decimal(out, capacity, value, 8);
        return;
    }
    // Whole units rounded up, so a size is never shown smaller than it is: KiB, else MiB,
    // and beyond those GiB and TiB, so the text always stays within 9 characters.
    static constexpr char units[] = {'K', 'M', 'G', 'T'};
    unsigned long long scaled = 0;
    char unit = 'T';
    for (int i = 0; i < 4; ++i) {
        const int shift = 10 * (i + 1);
        const uint64_t step = uint64_t{1} << shift;
        scaled = value / step + (value % step != 0 ? 1 : 0);
        unit = units[i];
        if (scaled <= 99'999'999) break;
    }
    const std::size_t length = put_decimal(out, capacity, scaled, 8);
    if (length + 1 < capacity) {
        out[length] = unit;
        out[length + 1] = '\0';
    }
}

}  // namespace velk
