// The shutdown that Esc runs: the deletion question for files still marked, the listed drive
// back at the first listed directory, the cursor shown again, the last row blanked, and the
// starting drive and directory current again before the program ends with exit code 0.
#include "control/shutdown.h"

#include "control/actions.h"
#include "control/startup.h"
#include "platform/screen.h"
#include "screen/info_lines.h"
#include "screen/title.h"

namespace velk {

void shutdown(Program& p) {
    ControlState& c = p.control;
    Platform& platform = p.platform;
    set_cursor(platform, c.last_row - 3, 0);
    if (p.table.marked_count != 0) {
        confirm_delete(p);
        redraw_divider(p);
    }
    if (c.dir_changed == 1 && p.screen.first_list_dir[0] != '\0') {
        if (make_cd_command(p.screen.first_list_dir, c.shell_command))
            platform.dos.run_command(c.shell_command);
        draw_info_lines(p);
    }
    set_cursor_shape(platform, c.saved_cursor_shape);
    scroll_window(platform, c.last_row, 0, c.last_row, c.screen_width - 1, 0, scroll_up,
                  platform.saved_attr);
    set_cursor(platform, c.last_row - 1, 0);
    platform.dos.select_drive(c.start_drive);
    // A starting directory that did not fit was left empty at start-up: nothing to return to.
    if (c.start_dir[0] != '\0') platform.dos.change_directory(c.start_dir);
    end_program(p, 0);
}

}  // namespace velk
