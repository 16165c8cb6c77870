// The three bottom information rows. Pages 1, 2 and 4 are fixed quick-reference texts put
// in place once at start-up; page 3 holds the summary of the listing, built after every scan.
// The Tab key chooses the page; drawing centres each line on its row.
#include "screen/info_lines.h"

#include <cstdio>
#include <cstring>

#include "platform/screen.h"

namespace velk {
namespace {

// Page n, line l lives at info_text[(n - 1) * 3 + l - 1].
char* info_line(Program& p, int page, int line) {
    return p.screen.info_text[(page - 1) * 3 + line - 1];
}

void set_line(Program& p, int page, int line, const char* text) {
    std::snprintf(info_line(p, page, line), info_line_room, "%s", text);
}

}  // namespace

void set_info_texts(Program& p) {
    set_line(p, 1, 1,
             "Scroll keys: \x18 \x19"
             " Home PgUp PgDn End  c - upper/lower case  p - print");
    set_line(p, 1, 2, "Sort: n(ame) e(xt.) s(ize) a(ge) f(ile type) % efficiency  r - reverse");
    set_line(p, 1, 3, "Esc: exit       File flags: +:read only  *:hidden  $:system");
    std::snprintf(info_line(p, 2, 1), info_line_room,
                  "\"Active file\" keys:  %c %c - move through current screen list", 26, 27);
    set_line(p, 2, 2,
             "Enter: change directory  + - toggle file protect  Del: mark/unmark for deletion");
    set_line(p, 2, 3, "File viewer interface (if available):  v - OCLO    l - LIST");
    set_line(p, 4, 1, "File size information choices");
    set_line(p, 4, 2, "d - DOS file size     w - \"wasted\" space");
    set_line(p, 4, 3, "t - total space       x - DOS size, \"wasted\" space and efficiency (%)");
}

void draw_info_lines(Program& p) {
    const ControlState& c = p.control;
    const int first_row = c.last_row - 3;
    scroll_window(p.platform, first_row, 0, c.last_row - 1, c.screen_width - 1, 0, scroll_up,
                  c.colour_frame);
    const int page = p.screen.info_page;
    if (page < 1 || page > 4) return;
    for (int line = 1; line <= 3; ++line) {
        // Page 1 leaves its sort line out while nothing in the listing takes space.
        if (page == 1 && line == 2 && p.table.total_space == 0) continue;
        put_text_centered(p.platform, first_row + line - 1, c.screen_width, c.bios_output,
                          c.colour_frame, info_line(p, page, line));
    }
}

}  // namespace velk
