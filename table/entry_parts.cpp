// The per-entry steps of the scan: each works on find_record and the record at entry_count,
// the next free one, and turns one aspect of the entry just found into the record's texts:
// its kind and flag, its name parts, its space figures, and its time and date.
#include <cstring>

#include "table/decimal.h"
#include "table/scan.h"
#include "table/summary.h"

namespace velk {
namespace {

FileEntry& current_entry(Program& p) { return p.table.entries[p.table.entry_count]; }

bool is_dot_dot(const char* name) { return name[0] == '.' && name[1] == '.'; }

}  // namespace

void reset_name_parts(Program& p) {
    std::memcpy(p.table.base_part, "        ", 9);
    std::memcpy(p.table.ext_part, "   ", 4);
}

void classify_attrib(Program& p) {
    FindRecord& r = p.table.find_record;
    FileEntry& e = current_entry(p);
    r.find_attrib &= 0x1F;
    const uint8_t a = r.find_attrib;
    e.attrib = a;
    // System wins over hidden and hidden over read-only; a directory with the system bit is
    // listed as a file.
    char flag = ' ';
    if (a == 0) {
        flag = ' ';
    } else if (a == attr_read_only) {
        flag = '+';
    } else if (a == attr_hidden || a == (attr_hidden | attr_read_only)) {
        flag = '*';
    } else if ((a & attr_system) != 0) {
        flag = '$';
    } else if (a >= attr_directory) {
        r.find_attrib = attr_directory;
    }
    if (r.find_attrib == attr_directory) {
        e.flag_char = ' ';
        e.kind_mark = 'x';
    } else {
        e.flag_char = flag;
        e.kind_mark = ' ';
    }
}

void split_name(Program& p) {
    TableState& t = p.table;
    FileEntry& e = current_entry(p);
    const char* found = t.find_record.find_name;
    // The last dot at position 1 or later; a leading dot does not start an extension.
    const char* dot = nullptr;
    if (!is_dot_dot(found) && found[0] != '\0') dot = std::strrchr(found + 1, '.');
    if (dot == nullptr) {
        // A name without an extension has at most 8 characters; a longer one is cut to fit.
        std::size_t len = 0;
        while (len < sizeof e.name - 1 && found[len] != '\0') ++len;
        std::memcpy(e.name, found, len);
        e.name[len] = '\0';
        std::memcpy(e.ext, "   ", sizeof e.ext);
        return;
    }
    const std::size_t base_len = static_cast<std::size_t>(dot - found);
    std::memcpy(t.base_part, found, base_len < 8 ? base_len : 8);
    const std::size_t ext_len = std::strlen(dot + 1);
    std::memcpy(t.ext_part, dot + 1, ext_len < 3 ? ext_len : 3);
    std::memcpy(e.name, t.base_part, sizeof e.name);
    std::memcpy(e.ext, t.ext_part, sizeof e.ext);
}

bool compute_space(Program& p) {
    TableState& t = p.table;
    FileEntry& e = current_entry(p);
    const uint64_t size = t.find_record.find_size;
    const uint64_t cluster = t.cluster_bytes;
    // A cluster size of 0 (no figures at all) rounds nothing up rather than dividing by it.
    const uint64_t remainder = cluster == 0 ? 0 : size % cluster;
    t.slack = remainder == 0 ? 0 : cluster - remainder;

    if (t.find_record.find_attrib == attr_directory) {
        std::memcpy(e.size_text, dir_text, sizeof dir_text);
        std::memcpy(e.total_text, dir_text, sizeof dir_text);
        std::memcpy(e.waste_text, dir_text, sizeof dir_text);
        e.efficiency = 0.0f;
        e.size_value = 0;
        e.waste_value = 0;
        e.total_value = 0;
        if (std::strcmp(e.name, ".") == 0) return false;
        t.total_waste += cluster;
        t.total_space += cluster;
        ++t.dir_count;
        return true;
    }

    if (size == 0) {
        e.efficiency = 0.0f;
    } else if (t.slack == 0) {
        e.efficiency = 100.0f;
    } else {
        double share = 100.0 * static_cast<double>(size) / static_cast<double>(size + t.slack);
        if (share > 99.9) share = 99.9;
        e.efficiency = static_cast<float>(share);
    }
    e.size_value = size;
    e.waste_value = t.slack;
    e.total_value = size + t.slack;
    format_size_text(e.size_value, e.size_text, sizeof e.size_text);
    format_size_text(e.waste_value, e.waste_text, sizeof e.waste_text);
    format_size_text(e.total_value, e.total_text, sizeof e.total_text);
    t.total_size += size;
    t.total_waste += t.slack;
    t.total_space += size + t.slack;
    return true;
}

void format_time_date(Program& p) {
    TableState& t = p.table;
    const ControlState& c = p.control;
    FileEntry& e = current_entry(p);
    const FindRecord& r = t.find_record;

    // The packed fields keep every value below 100 (hour 0-31, minute 0-63, day 0-31,
    // month 0-15), so each takes exactly two digits, as "%02d" writes them.
    unsigned hour = r.find_time >> 11;
    const unsigned minute = (r.find_time >> 5) & 0x3F;
    put_two_digits(e.time_key, hour);
    put_two_digits(e.time_key + 2, minute);
    e.time_key[4] = '\0';
    const bool hours_24 = c.date_style == 2 || c.date_style == 4 || c.date_style == 6;
    char suffix = ' ';
    if (!hours_24) {
        suffix = hour >= 12 ? 'p' : 'a';
        if (hour > 12) hour -= 12;
    }
    put_two_digits(e.time_text, hour);
    e.time_text[2] = ':';
    put_two_digits(e.time_text + 3, minute);
    e.time_text[5] = suffix;
    e.time_text[6] = '\0';

    const unsigned year = 1980 + (r.find_date >> 9);
    const unsigned month = (r.find_date >> 5) & 0x0F;
    const unsigned day = r.find_date & 0x1F;
    // year * 10000 + month * 100 + day in decimal: the four digits of the year, then month
    // and day in two digits each.
    put_two_digits(e.date_key, year / 100);
    put_two_digits(e.date_key + 2, year % 100);
    put_two_digits(e.date_key + 4, month);
    put_two_digits(e.date_key + 6, day);
    e.date_key[8] = '\0';

    if (static_cast<int>(day) == t.today_day && static_cast<int>(month) == t.today_month &&
        static_cast<int>(year) == t.today_year) {
        e.colour = static_cast<uint8_t>(c.colour_new);
        if (r.find_attrib != attr_directory) {
            ++t.new_count;
            t.new_size += r.find_size;
        }
    } else {
        e.colour = static_cast<uint8_t>(c.colour_normal);
    }
    e.base_colour = e.colour;

    const unsigned yy = year % 100;
    char separator = '-';
    unsigned first = yy;  // yy-mm-dd for style 5, 6 and every other style
    unsigned second = month;
    unsigned third = day;
    if (c.date_style == 1 || c.date_style == 2) {
        separator = '.';  // dd.mm.yy
        first = day;
        third = yy;
    } else if (c.date_style == 3 || c.date_style == 4) {
        first = month;  // mm-dd-yy
        second = day;
        third = yy;
    }
    put_two_digits(e.date_text, first);
    e.date_text[2] = separator;
    put_two_digits(e.date_text + 3, second);
    e.date_text[5] = separator;
    put_two_digits(e.date_text + 6, third);
    e.date_text[8] = '\0';
}

}  // namespace velk
