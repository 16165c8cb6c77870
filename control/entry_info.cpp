// The entry information box. The drive words the lines; the box is the screen's own, in the
// terminal's characters, over rows 3 and down in the columns of the help box. Afterwards the
// screen is repaired as after the help in active mode, and the bottom lines too when the box
// reached them.
#include "control/entry_info.h"

#include "control/actions.h"
#include "control/active.h"
#include "control/refusals.h"
#include "platform/screen.h"

namespace velk {
namespace {

constexpr int box_top = 3;
constexpr int box_left = 5;
constexpr int box_right = 75;
constexpr int label_width = 13;
// Rows a name may take before it is cut in the middle.
constexpr int wrapped_rows = 3;
// The frame, the title row and the closing row.
constexpr int rows_around_lines = 4;
constexpr char info_refused[] = "Cannot show information on";
constexpr char any_key[] = "Press any key to continue";

}  // namespace

void show_entry_info(Program& p) {
    ControlState& c = p.control;
    if (c.active_mode == 0 || !has_highlight(p)) return;
    if (!entry_full_path(p, c.active_index)) {
        tell_refused_because(p, info_refused, path_does_not_fit);
        return;
    }
    EntryInfo info;
    const int refused = p.platform.dos.entry_info(c.entry_path, info);
    if (refused != 0) {
        tell_refused(p, info_refused, refused);
        return;
    }

    char title[13];
    entry_shown_name(p.table.entries[c.active_index], title);
    TextBox box;
    box.top = box_top;
    box.left = box_left;
    box.right = box_right;
    box.fill_attr = c.colour_normal;
    box.frame_attr = c.colour_frame;
    box.label_attr = c.colour_new;
    box.title = title;
    box.hint = any_key;
    box.label_width = label_width;
    // As many lines as the list area holds below the box's top.
    const int last_box_row = c.last_row - 4;
    int rows = 0;
    for (std::size_t i = 0; i < info.count && box.count < text_box_max_lines; ++i) {
        const EntryInfoLine& line = info.lines[i];
        const int line_rows = line.fit == InfoFit::wrap ? wrapped_rows : 1;
        if (box_top + rows_around_lines - 1 + rows + line_rows > last_box_row) break;
        box.lines[box.count++] = TextBoxLine{line.label, line.text, line.fit, line_rows};
        rows += line_rows;
    }
    box.bottom = box_top + rows_around_lines - 1 + rows;
    p.platform.video.show_text_box(box);
    read_key(p.platform);
    repair_after_box(p, box.bottom >= c.last_row - 3);
}

}  // namespace velk
