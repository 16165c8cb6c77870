// write_listing: where the listing goes (a typed name, the printer, or velkuser.fil for the
// user's velkuser.bat), the page breaks of a printed listing, and the user command around it.
#include "listing/listing.h"

#include <cstdio>
#include <cstring>

#include "listing/listing_format.h"
#include "platform/dos_errors.h"
#include "platform/dos_names.h"
#include "platform/screen.h"
#include "screen/failure_box.h"

namespace velk {
namespace {

// A printed page holds the header and entry lines until the counter passes this.
constexpr int last_line_of_page = 57;
// The header's five lines, counted at the top of every page.
constexpr int header_lines = 5;
constexpr std::size_t name_limit = sizeof(ListingState{}.listing_name) - 1;  // 63

// The p key's question in its box over the middle of the list, and the typed answer.
// False when no usable name came back (nothing typed, or a line the console refused).
bool ask_listing_name(Program& p) {
    Platform& platform = p.platform;
    const ControlState& c = p.control;
    draw_box(platform, 12, 5, 14, 75, c.colour_normal, c.colour_frame);
    set_cursor(platform, 13, 6);
    put_text(platform, c.bios_output, c.colour_frame, "File to print? (prn for printer) ");
    char* name = p.listing.listing_name;
    if (!platform.dos.read_stdin_line(name, name_limit)) {
        name[0] = '\0';
        return false;
    }
    name[name_limit] = '\0';
    if (name[0] == '\0') return false;
    if (equal_ignoring_case(name, "prn")) p.listing.print_to_printer = 1;
    return true;
}

// The listing into listing_name; 0 when done, else the DOS error code of an open that
// failed (`opened` false) or of a file that did not replace the old one completely.
int write_listing_file(Program& p, bool& opened) {
    Dos& dos = p.platform.dos;
    const TextHandle file = dos.open_text_write(p.listing.listing_name);
    opened = file >= 0;
    if (file < 0) return -file;
    write_listing_text(p, file);
    return dos.close_text(file);
}

// A listing that could not be written or printed: its name and why, until a key. Where the
// platform gave neither words nor a code of its own (a handle of -1, a close that says 1),
// the box says what failed.
void tell_not_written(Program& p, int code, bool opened) {
    char reason[128];
    failure_reason(p.platform.dos, code, reason, sizeof reason);
    const bool printer = p.listing.print_to_printer != 0;
    const char* own = p.platform.dos.last_error_text();
    if (code <= 1 && (own == nullptr || own[0] == '\0'))
        std::snprintf(
            reason, sizeof reason, "%s",
            !opened ? (printer ? "No printer could be started" : "It cannot be opened for writing")
            : printer ? "The printer did not take it all"
                      : "It could not be written completely");
    show_failure_box(
        p, printer ? "The listing could not be printed:" : "The listing could not be written to:",
        p.listing.listing_name, reason);
}

}  // namespace

void write_listing_text(Program& p, TextHandle file) {
    Dos& dos = p.platform.dos;
    const bool printer = p.listing.print_to_printer != 0;
    int16_t line_count = header_lines;
    write_listing_header(p, file);
    char line[listing_line_room];
    for (int i = 0; i < p.table.entry_count; ++i) {
        ++line_count;
        if (printer && line_count > last_line_of_page) {
            // The entry that opens a new page is written under its header without being
            // counted, so every later page holds 53 entry lines.
            line_count = header_lines;
            dos.write_text(file, "\f");
            write_listing_header(p, file);
        }
        format_listing_line(p, p.table.entries[i], line, sizeof line);
        dos.write_text(file, line);
        dos.write_text(file, "\n");
    }
    write_listing_end(p, file, line_count);
}

void write_listing(Program& p, ListingPurpose purpose) {
    ListingState& l = p.listing;
    const bool user_command = purpose == ListingPurpose::user_command;
    bool ready = true;
    if (user_command) {
        std::strcpy(l.listing_name, "velkuser.fil");
    } else {
        ready = ask_listing_name(p);
    }
    bool opened = false;
    const int failed = ready ? write_listing_file(p, opened) : 0;
    if (failed != 0) {
        tell_not_written(p, failed, opened);
    } else if (ready && user_command) {
        // The batch file's result is not looked at: velkuser.fil goes whatever it did.
        p.platform.dos.run_command("velkuser.bat");
        p.platform.dos.delete_file(l.listing_name);
    }
    l.print_to_printer = 0;
}

}  // namespace velk
