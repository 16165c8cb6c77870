// The directory scan: one pass of find first and find next over file_spec, each entry going
// straight into the next free record of the table with all its texts, counters and totals,
// and then the listing refresh that sorts and shows the new table.
#include "table/scan.h"

#include <cstdio>

#include "platform/dos_path.h"
#include "platform/screen.h"
#include "screen/title.h"
#include "table/refresh.h"
#include "table/summary.h"

namespace velk {
namespace {

constexpr uint8_t scan_mask =
    attr_read_only | attr_hidden | attr_system | attr_directory;  // 17h: no volume label

void reset_counters(TableState& t) {
    t.total_size = 0;
    t.total_waste = 0;
    t.new_size = 0;
    t.total_space = 0;
    t.efficiency_pct = 0;
    t.entry_count = 0;
    t.dir_count = 0;
    t.new_count = 0;
    t.marked_count = 0;
}

// The drive that file_spec names (1 = A:), 0 for the default drive.
int16_t drive_of_file_spec(const char* pattern) {
    const char letter = drive_letter_of(pattern);
    if (letter < 'A' || letter > 'Z') return 0;
    return static_cast<int16_t>(letter - 'A' + 1);
}

// The per-entry steps on the entry in find_record; a dropped entry (".") leaves no trace.
void read_entry(Program& p) {
    TableState& t = p.table;
    FileEntry& e = t.entries[t.entry_count];
    e.marked = false;
    reset_name_parts(p);
    classify_attrib(p);
    split_name(p);
    if (!compute_space(p)) {
        e = FileEntry{};
        return;
    }
    format_time_date(p);
    ++t.entry_count;
}

[[noreturn]] void stop_no_files(Program& p) {
    ControlState& c = p.control;
    clear_screen_area(p.platform, c.last_row, c.screen_width);
    set_cursor_shape(p.platform, c.saved_cursor_shape);
    p.platform.dos.write_stdout("No files found.\n");
    throw ProgramExit{exit_failure};
}

// Below the screen's content, waiting for a key; a listing to standard output has no screen
// and no keys, so there the two lines of the warning stand alone.
void warn_table_full(Program& p) {
    Dos& dos = p.platform.dos;
    const bool screen = p.control.listing_only == 0;
    char text[80];
    std::snprintf(text, sizeof text, "%sWarning!! More than %d files and subdirectories found\n",
                  screen ? "\n\n" : "", p.table.entry_count);
    dos.write_stdout(text);
    dos.write_stdout("VELK cannot list them all.  Suggest you do some cleaning up!!\n");
    if (!screen) return;
    dos.write_stdout("                    Please press a key... ");
    read_key(p.platform);
}

}  // namespace

void scan_directory(Program& p) {
    TableState& t = p.table;
    ControlState& c = p.control;
    reset_counters(t);

    if (p.platform.dos.find_first(c.file_spec, scan_mask, t.find_record) != 0) stop_no_files(p);
    // Sizes are rounded up with the cluster size of the filesystem that holds this directory.
    t.drive_number = drive_of_file_spec(c.file_spec);
    read_disk_space(p);
    read_entry(p);

    if (c.sort_mode != sort_mode_none) {
        clear_screen_area(p.platform, c.last_row, c.screen_width);
        set_cursor(p.platform, 10, 0);
        put_text(p.platform, c.bios_output, c.colour_frame, "Sorting ..");
    }
    // A new directory's title path is worked out once, from its first entry on.
    if (c.dir_changed != 0) {
        p.screen.title_ready = 0;
        draw_title(p);
    }

    while (p.platform.dos.find_next(t.find_record) == 0) {
        read_entry(p);
        if (t.entry_count > table_capacity - 1) {
            warn_table_full(p);
            break;
        }
    }
    show_listing(p);
}

}  // namespace velk
