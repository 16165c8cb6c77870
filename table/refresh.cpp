// The listing refresh that ends every scan: the table in sort order, the whole screen
// repainted, the page at the first entry, the disk figures re-read when the listed drive may
// differ from the one read before, and the summary rebuilt.
#include "table/refresh.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "platform/screen.h"
#include "screen/entry_list.h"
#include "screen/info_lines.h"
#include "screen/title.h"
#include "table/sort.h"
#include "table/summary.h"

namespace velk {

void show_listing(Program& p) {
    ControlState& c = p.control;
    Platform& pl = p.platform;
    const int right = c.screen_width - 1;

    apply_sort(p);
    scroll_window(pl, 0, 0, 2, right, 0, scroll_up, c.colour_frame);
    scroll_window(pl, 3, 0, c.last_row - 3, right, 0, scroll_up, c.colour_normal);
    draw_title(p);

    c.top_index = 0;
    c.end_index = static_cast<int16_t>(std::min<int>(p.table.entry_count, page_size(p)));

    // The listed drive is the first letter of the title path. With no drive on the command
    // line that is always "another" drive, so every scan reads the figures afresh.
    const char letter = upper_ascii(p.screen.title_path[0]);
    p.table.drive_number = static_cast<int16_t>(static_cast<unsigned char>(letter) - 64);
    if (p.table.drive_number != c.arg_drive) read_disk_space(p);

    build_summary(p);
    scroll_window(pl, c.last_row - 2, 0, c.last_row - 1, right, 0, scroll_up, c.colour_frame);
    draw_page(p);
    draw_info_lines(p);
}

}  // namespace velk
