// Refusals of the file actions, told in the failure box and repaired after it. The repair
// draws the bottom lines too: the command interpreter may have written its own message at
// the cursor before the box came.
#include "control/refusals.h"

#include <cstdio>

#include "control/active.h"
#include "control/paging.h"
#include "platform/dos_errors.h"
#include "platform/screen.h"
#include "screen/failure_box.h"
#include "screen/info_lines.h"
#include "screen/title.h"

namespace velk {
namespace {

constexpr std::size_t reason_room = 128;

// Copies `field` up to its first blank or its end.
std::size_t trimmed(const char* field, std::size_t capacity, char* out) {
    std::size_t n = 0;
    while (n < capacity && field[n] != '\0' && field[n] != ' ') {
        out[n] = field[n];
        ++n;
    }
    out[n] = '\0';
    return n;
}

}  // namespace

const char path_does_not_fit[] = "Its full path is longer than 107 characters";

void entry_shown_name(const FileEntry& entry, char (&out)[13]) {
    char name[sizeof entry.name];
    char ext[sizeof entry.ext];
    trimmed(entry.name, sizeof entry.name - 1, name);
    const bool has_ext = trimmed(entry.ext, sizeof entry.ext - 1, ext) != 0;
    std::snprintf(out, sizeof out, "%.8s%s%.3s", name, has_ext ? "." : "", has_ext ? ext : "");
}

void tell_refused(Program& p, const char* action, int code) {
    char reason[reason_room];
    failure_reason(p.platform.dos, code, reason, sizeof reason);
    tell_refused_because(p, action, reason);
}

void tell_refused_because(Program& p, const char* action, const char* reason) {
    char name[13] = "";
    const int index = p.control.active_index;
    if (index >= 0 && index < p.table.entry_count) entry_shown_name(p.table.entries[index], name);
    char headline[reason_room];
    std::snprintf(headline, sizeof headline, "%s %s", action, name);
    show_failure_box(p, headline, nullptr, reason);
    repair_after_box(p, true);
}

void repair_after_box(Program& p, bool with_info_lines) {
    ControlState& c = p.control;
    scroll_window(p.platform, 0, 0, 2, c.screen_width - 1, 0, 6, c.colour_frame);
    draw_title(p);
    draw_whole_page(p);
    if (with_info_lines) draw_info_lines(p);
    restore_highlight(p);
}

}  // namespace velk
