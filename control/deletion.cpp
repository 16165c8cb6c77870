// Full paths of table entries and of a path's parent, the deletion question and the deletion
// pass. A path that does not fit its buffer is never cut, since a cut path can name another
// file: the action that wanted it does nothing instead.
#include <cstdio>
#include <cstring>

#include "control/actions.h"
#include "control/refusals.h"
#include "platform/dos_errors.h"
#include "platform/scan_codes.h"
#include "platform/screen.h"
#include "screen/failure_box.h"

namespace velk {
namespace {

// Copies `field` without its padding blanks into `out`; gives the length. A blank inside a
// name is the name's own (a FAT disk may store "MY FILE"): cutting there would name another
// file.
std::size_t copy_unpadded(const char* field, std::size_t capacity, char* out) {
    std::size_t n = 0;
    while (n < capacity && field[n] != '\0') {
        out[n] = field[n];
        ++n;
    }
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n] = '\0';
    return n;
}

}  // namespace

bool entry_full_path(Program& p, int index) {
    char* path = p.control.entry_path;
    path[0] = '\0';
    // Nothing is acted on when the listing's own path did not fit, nor outside the table.
    if (p.screen.title_fits == 0 || p.screen.list_dir[0] == '\0') return false;
    if (index < 0 || index >= p.table.entry_count) return false;
    const FileEntry& e = p.table.entries[index];
    char name[sizeof e.name];
    char ext[sizeof e.ext];
    copy_unpadded(e.name, sizeof e.name - 1, name);
    // An extension of blanks only is none: README gives C:\DOS\README, without a dot.
    const bool has_ext = copy_unpadded(e.ext, sizeof e.ext - 1, ext) != 0;
    const int n = std::snprintf(path, path_max, "%s%s%s%s", p.screen.list_dir, name,
                                has_ext ? "." : "", has_ext ? ext : "");
    if (n < 0 || static_cast<std::size_t>(n) >= path_max) {
        path[0] = '\0';
        return false;
    }
    return true;
}

void parent_of_path(Program& p) {
    char* path = p.control.entry_path;
    int count = 0;
    for (const char* s = path; *s != '\0'; ++s)
        if (*s == '\\') ++count;
    // Cut before the next-to-last backslash: C:\DOS\SUB\.. gives C:\DOS, C:\DOS\.. gives C:.
    // With a single backslash the parent is the root, shown as the drive alone.
    const int cut_at = count >= 2 ? count - 1 : 1;
    int seen = 0;
    for (char* s = path; *s != '\0'; ++s) {
        if (*s == '\\' && ++seen == cut_at) {
            *s = '\0';
            return;
        }
    }
}

bool make_cd_command(const char* dir, char* out) {
    const bool drive_alone = std::strlen(dir) == 2 && dir[1] == ':';
    const int n = std::snprintf(out, path_max, "cd %s%s", dir, drive_alone ? "\\" : "");
    if (n < 0 || static_cast<std::size_t>(n) >= path_max) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void confirm_delete(Program& p) {
    const ControlState& c = p.control;
    draw_box(p.platform, 12, 15, 14, 65, c.colour_normal, c.colour_frame);
    set_cursor(p.platform, 13, 20);
    put_text(p.platform, c.bios_output, c.colour_frame, "Remove file(s) marked for deletion? y/n ");
    // Only a key typed after the question was shown may answer it.
    p.platform.video.discard_typeahead();
    if (read_key(p.platform) == k_y) delete_marked(p);
}

void delete_marked(Program& p) {
    int kept = 0;
    char first_reason[128] = "";
    int16_t& i = p.screen.draw_index;
    for (i = 0; i < p.table.entry_count; ++i) {
        // Only entries marked with Del; the platform leaves a file replaced since the scan.
        const FileEntry& e = p.table.entries[i];
        if (!e.marked) continue;
        const int refused =
            entry_full_path(p, i) ? p.platform.dos.delete_file(p.control.entry_path) : -1;
        if (refused == 0) continue;
        if (kept++ == 0) {
            char name[13];
            char reason[96];
            entry_shown_name(e, name);
            if (refused < 0)
                std::snprintf(reason, sizeof reason, "%s", path_does_not_fit);
            else
                failure_reason(p.platform.dos, refused, reason, sizeof reason);
            std::snprintf(first_reason, sizeof first_reason, "%s: %s", name, reason);
        }
    }
    if (kept == 0) return;
    // The files that stayed are told; the action that asked goes on after the key.
    char headline[64];
    std::snprintf(
        headline, sizeof headline,
        kept == 1 ? "%d marked file was not deleted:" : "%d marked files were not deleted:", kept);
    show_failure_box(p, headline, nullptr, first_reason);
}

}  // namespace velk
