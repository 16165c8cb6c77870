// The help that F1 shows: a framed box over the entry list with one of two pages in it. PgDn
// on the first page turns to the second and PgUp on the second back to the first, as often as
// the user likes; any other key closes the help and puts back the divider that the box
// covered, and on a 24-row screen, where the box reaches the first bottom line, the bottom
// lines. The caller draws the page again, which removes the box.
#include "screen/help.h"

#include "platform/scan_codes.h"
#include "platform/screen.h"
#include "screen/help_text.h"
#include "screen/info_lines.h"
#include "screen/title.h"

namespace velk {
namespace {

constexpr int box_top = 3;
constexpr int box_left = 5;
constexpr int box_bottom = 20;
constexpr int box_right = 75;
constexpr int title_row = 4;
constexpr int title_col = 12;
constexpr int first_text_row = 5;
constexpr int text_col = 10;

void put_part(Program& p, int attr, const char* text) {
    put_text(p.platform, p.control.bios_output, attr, text);
}

void show_page(Program& p, const HelpPage& page) {
    const ControlState& c = p.control;
    draw_box(p.platform, box_top, box_left, box_bottom, box_right, c.colour_normal, c.colour_frame);
    set_cursor(p.platform, title_row, title_col);
    put_part(p, c.colour_new, page.title);
    for (int i = 0; i < help_text_rows; ++i) {
        set_cursor(p.platform, first_text_row + i, text_col);
        put_part(p, c.colour_new, page.rows[i].new_part);
        put_part(p, c.colour_normal, page.rows[i].normal_part);
    }
}

// Shows page `number` (1 or 2) and turns pages until a key other than the turning one.
// A loop, not the two pages calling each other, so that any number of turns is fine.
void run_help(Program& p, int number) {
    for (;;) {
        show_page(p, help_pages[number - 1]);
        const int key = read_key(p.platform);
        if (number == 1 && key == k_pgdn) {
            number = 2;
        } else if (number == 2 && key == k_pgup) {
            number = 1;
        } else {
            draw_divider(p);
            if (box_bottom >= p.control.last_row - 3) draw_info_lines(p);
            return;
        }
    }
}

}  // namespace

void help_page1(Program& p) { run_help(p, 1); }

void help_page2(Program& p) { run_help(p, 2); }

}  // namespace velk
