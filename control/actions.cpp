// The file actions on the highlighted entry: Enter changes to a directory and lists it, Del
// marks or unmarks a file for deletion, = and + toggle its read-only attribute, v and l hand
// it to a viewer through the command interpreter. Every action acts only on an entry of the
// page that has the highlight, and only through a full path that fits.
#include "control/actions.h"

#include <cstdio>
#include <cstring>

#include "control/active.h"
#include "control/paging.h"
#include "control/refusals.h"
#include "platform/screen.h"
#include "screen/entry_list.h"
#include "screen/info_lines.h"
#include "screen/title.h"
#include "table/scan.h"

namespace velk {
namespace {

constexpr char enter_refused[] = "Cannot change to";
constexpr char toggle_refused[] = "Cannot change the read-only attribute of";
constexpr char view_refused[] = "Cannot show";

// The entry ".." (the scan keeps that name unpadded; trailing blanks are allowed here too).
bool is_parent_entry(const FileEntry& e) {
    if (e.name[0] != '.' || e.name[1] != '.') return false;
    for (std::size_t i = 2; i < sizeof e.name && e.name[i] != '\0'; ++i)
        if (e.name[i] != ' ') return false;
    return true;
}

// Draws the highlighted entry at its stored position in `attr`.
void draw_active(Program& p, int attr) { draw_stored_entry(p, p.control.active_index, attr); }

// Every mark forgotten, on the screen too.
void clear_marks(Program& p) {
    for (int i = 0; i < p.table.entry_count; ++i) {
        FileEntry& e = p.table.entries[i];
        if (!e.marked) continue;
        e.marked = false;
        e.colour = e.base_colour;
    }
    p.table.marked_count = 0;
}

}  // namespace

void change_to_entry(Program& p) {
    ControlState& c = p.control;
    if (c.active_mode == 0) {
        leave_active(p);
        return;
    }
    if (!has_highlight(p)) return;
    const FileEntry& e = p.table.entries[c.active_index];
    const bool directory = is_directory(e);
    // Enter on a file without marks does nothing, whatever its path; otherwise a path that
    // does not fit is told.
    if (!directory && p.table.marked_count == 0) return;
    if (!entry_full_path(p, c.active_index)) {
        tell_refused_because(p, enter_refused, path_does_not_fit);
        return;
    }

    // Work out everything before anything changes, so that a path that does not fit stops
    // the action before the question.
    char dir[path_max];
    char pattern[path_max];
    char command[path_max];
    std::memcpy(dir, c.entry_path, path_max);
    const bool up = is_parent_entry(e);
    if (directory) {
        if (up) {
            parent_of_path(p);
            std::memcpy(dir, c.entry_path, path_max);
        }
        const int n = std::snprintf(pattern, path_max, "%s\\*.*", dir);
        if (n < 0 || static_cast<std::size_t>(n) >= path_max || !make_cd_command(dir, command)) {
            tell_refused_because(p, enter_refused, path_does_not_fit);
            return;
        }
    }

    if (p.table.marked_count != 0) {
        confirm_delete(p);
        clear_marks(p);
        if (!directory) {
            // The question box (over the divider too) and the marks are gone from the page;
            // the highlight stays.
            draw_divider(p);
            draw_whole_page(p);
            draw_active(p, c.colour_cursor);
            return;
        }
    }
    if (!directory) return;

    // The directory is changed first: one that cannot be entered (it changed since it was
    // listed, or may not be entered) is told, and the listing stays as it is.
    if (up) set_cursor(p.platform, 2, 0);
    const int refused = p.platform.dos.run_command(command);
    if (refused != 0) {
        tell_refused(p, enter_refused, refused);
        return;
    }
    p.screen.list_dir[0] = '\0';
    p.screen.title_path[0] = '\0';
    c.file_spec[0] = '\0';
    if (up) {
        // dir fits with "\\*.*" after it (checked above), so it fits with one backslash.
        const std::size_t n = std::strlen(dir);
        std::memcpy(p.screen.list_dir, dir, n);
        p.screen.list_dir[n] = '\\';
        p.screen.list_dir[n + 1] = '\0';
    }
    std::memcpy(c.shell_command, command, path_max);
    std::memcpy(c.file_spec, pattern, path_max);
    c.dir_changed = 1;
    scan_directory(p);
    leave_active(p);
}

void toggle_mark(Program& p) {
    ControlState& c = p.control;
    if (!has_highlight(p)) return;
    FileEntry& e = p.table.entries[c.active_index];
    if (is_directory(e) || !entry_full_path(p, c.active_index)) return;
    if (!e.marked) {
        e.marked = true;
        e.colour = static_cast<uint8_t>(c.colour_marked & 0xFF);
        ++p.table.marked_count;
    } else {
        e.marked = false;
        e.colour = e.base_colour;
        --p.table.marked_count;
    }
    draw_active(p, e.colour);
    active_right(p);
}

void toggle_read_only(Program& p) {
    ControlState& c = p.control;
    if (!has_highlight(p)) return;
    if (!entry_full_path(p, c.active_index)) {
        tell_refused_because(p, toggle_refused, path_does_not_fit);
        return;
    }
    FileEntry& e = p.table.entries[c.active_index];
    Dos& dos = p.platform.dos;
    uint16_t attributes = 0;
    // The flag changes only with the file, so it never shows what the file is not. A refusal
    // is told, and the highlight stays on the entry.
    int refused = dos.get_attributes(c.entry_path, attributes);
    if (refused == 0) {
        if (attributes == 0x00 || attributes == 0x20) {
            refused = dos.set_attributes(c.entry_path, attr_read_only);
            if (refused == 0) e.flag_char = '+';
        } else if (attributes == 0x01 || attributes == 0x21) {
            refused = dos.set_attributes(c.entry_path, 0);
            if (refused == 0) e.flag_char = ' ';
        }
    }
    if (refused != 0) {
        tell_refused(p, toggle_refused, refused);
        return;
    }
    draw_active(p, e.colour);
    active_right(p);
}

void view_entry(Program& p, Viewer viewer) {
    ControlState& c = p.control;
    if (!has_highlight(p)) return;
    if (viewer == Viewer::oclo) c.shell_command[0] = '\0';
    if (is_directory(p.table.entries[c.active_index])) return;
    bool fits = entry_full_path(p, c.active_index);
    if (fits) {
        const int n = std::snprintf(c.shell_command, path_max, "%s %s",
                                    viewer == Viewer::oclo ? "oclo" : "list", c.entry_path);
        fits = n >= 0 && static_cast<std::size_t>(n) < path_max;
    }
    if (!fits) {
        c.shell_command[0] = '\0';
        tell_refused_because(p, view_refused, path_does_not_fit);
        return;
    }
    // A viewer that the platform would not start (the entry changed since it was listed, no
    // viewer found) is told; one that ran has shown its own failures, if any.
    const int refused = p.platform.dos.run_command(c.shell_command);
    if (refused != 0) {
        tell_refused(p, view_refused, refused);
        return;
    }
    if (viewer == Viewer::oclo) {
        set_cursor_shape(p.platform, c.start_cursor_shape);
        c.saved_cursor_shape = hide_cursor(p.platform);
        draw_title(p);
        draw_whole_page(p);
        draw_info_lines(p);
        move_on_highlight(p);
    } else {
        scroll_window(p.platform, 0, 0, 2, c.screen_width - 1, 0, scroll_up, c.colour_frame);
        draw_title(p);
        draw_whole_page(p);
        move_on_highlight(p);
        draw_info_lines(p);
    }
}

}  // namespace velk
