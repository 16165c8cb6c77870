// Start-up, the first half of main: from the moment the program starts until the first
// listing stands on the screen, in a fixed order. Nothing is drawn before the first scan,
// except by the two stops (too many arguments, an argument that matches nothing).
#include "control/startup.h"

#include <cstring>

#include "control/command_line.h"
#include "platform/screen.h"
#include "screen/info_lines.h"
#include "table/scan.h"
#include "table/summary.h"

namespace velk {
namespace {

// The argument matches nothing (or cannot be a search pattern at all): the screen is left
// as it is and the message goes below the command line.
[[noreturn]] void stop_no_files(Program& p) {
    set_cursor_shape(p.platform, p.control.saved_cursor_shape);
    p.platform.dos.write_stdout("No files found.\n");
    end_program(p, exit_failure);
}

[[noreturn]] void stop_usage(Program& p) {
    ControlState& c = p.control;
    clear_screen_area(p.platform, c.last_row, c.screen_width);
    p.platform.dos.write_stdout("Too many command line parameters.\n");
    p.platform.dos.write_stdout("Usage: velk [drive:][\\path\\][file[.ext]]\n");
    set_cursor_shape(p.platform, c.saved_cursor_shape);
    end_program(p, exit_usage);
}

void record_start_directory(Program& p) {
    ControlState& c = p.control;
    c.start_drive = static_cast<int16_t>(p.platform.dos.current_drive());
    // A directory too long for start_dir is not kept at all: a cut path could name another
    // directory, so the exit then leaves the directory as it is.
    if (p.platform.dos.current_directory(0, c.start_dir, sizeof c.start_dir) != 0)
        std::memset(c.start_dir, 0, sizeof c.start_dir);
}

void set_up_screen(Program& p) {
    ControlState& c = p.control;
    if (c.date_style > 100) {
        c.date_style = static_cast<int16_t>(c.date_style - 100);
        c.bios_output = 0;
    }
    if (c.bios_output == 0) {
        c.last_row = static_cast<int16_t>(video_init_full(p.platform));
    } else {
        video_init_plain(p.platform);
        c.last_row = 24;
        c.bios_output = 1;
    }
    c.screen_width = 80;
    if (c.date_style >= 10) {
        c.date_style = static_cast<int16_t>(c.date_style - 10);
        c.lower_case = 1;
    }
    if (c.fixed_rows != 0) c.last_row = 24;
    // A display of fewer rows (a 24-row terminal) has a video memory of fewer rows, whatever
    // the settings say: the layout ends at its last row.
    const int display_last_row = p.platform.video.rows() - 1;
    if (c.last_row > display_last_row) c.last_row = static_cast<int16_t>(display_last_row);
}

// The command line into file_spec; a stop for two or more arguments, or for one that does
// not fit.
void read_command_line(Program& p, int argc, const char* const* argv) {
    ControlState& c = p.control;
    if (argc <= 1) {
        std::strcpy(c.file_spec, "*.*");
        return;
    }
    if (argc > 2) stop_usage(p);
    if (!file_spec_from_argument(c.file_spec, argv[1])) stop_no_files(p);
}

// An argument without wildcards names one file or directory: a directory is listed by its
// contents, anything else as its one entry.
void look_up_single_name(Program& p) {
    ControlState& c = p.control;
    if (p.platform.dos.find_first(c.file_spec, 0x17, p.table.find_record) != 0) stop_no_files(p);
    classify_attrib(p);
    if (p.table.find_record.find_attrib == attr_directory &&
        !append_to_file_spec(c.file_spec, "\\*.*"))
        stop_no_files(p);
}

}  // namespace

void start_up(Program& p, int argc, const char* const* argv) {
    ControlState& c = p.control;
    record_start_directory(p);
    set_info_texts(p);
    read_settings(p);
    set_up_screen(p);
    get_date(p.platform, p.table.today_day, p.table.today_month, p.table.today_year);
    c.saved_cursor_shape = hide_cursor(p.platform);
    c.start_cursor_shape = c.saved_cursor_shape;
    read_command_line(p, argc, argv);
    p.table.drive_number = drive_of_spec(c.file_spec);
    c.arg_drive = p.table.drive_number;
    read_disk_space(p);
    c.has_wildcard = spec_has_wildcard(c.file_spec);
    if (c.has_wildcard == 0) look_up_single_name(p);
    scan_directory(p);
}

void end_program(Program& p, int code) {
    (void)p;
    throw ProgramExit{code};
}

}  // namespace velk
