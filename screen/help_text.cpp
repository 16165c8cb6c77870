// What the two help pages say. Page 1 covers the command line, the space columns, scrolling,
// the bottom lines, sorting and the other keys; page 2 the active-file keys and the viewers.
#include "screen/help_text.h"

namespace velk {

// run_help picks a page as help_pages[number - 1], and show_page writes all fifteen rows of it
// from screen row 5 down, so the row at index 5 lands on screen row 10. A row left out of a page
// would still compile, but its two pointers would be null; a part with nothing to say is therefore
// an empty string. Text starts at column 10 and the box's right edge is column 75, which leaves 65
// characters for both parts together. A hex escape takes in every hex digit after it, so \x18 and
// \x19 need a character such as a comma or blank next.
const HelpPage help_pages[2] = {
    {"VELK 9.1 - directory lister   HELP! 1 of 2",
     {
         {"", "Usage: velk [drive:][path][filename]"},
         {"File space toggles:", ""},
         {"", "t - total file space    w - file \"wasted space\""},
         {"", "d - DOS file size       x - DOS size, \"wasted space\", efficiency"},
         {"Scroll keys:", ""},
         {"", "\x18, \x19       - scroll up/down one file"},
         {"", "PgUp, PgDn - scroll up/down one screen"},
         {"", "Home - go to first screen      End - go to last screen"},
         {"Tab: ", "- change summary information at bottom of screen. Default"},
         {"", "  is information on file space etc. Others give quick help."},
         {"Sort:", " n - by name  e - by extension  s - by size"},
         {"", "      a - by age   f - by file attribute"},
         {"", "      % - by storage efficiency      r - reverse sort order"},
         {"Others: ", "c - upper/lower case  p - print list  u - user defined"},
         {"    *** PgDn - more help;  any other key to continue ***", ""},
     }},
    {"VELK 9.1 - directory lister   HELP! 2 of 2",
     {
         {"                  \"Active file\" keys                   ", ""},
         {"File select:", ""},
         {"", "left arrow, right arrow - move backwards and forwards"},
         {"", "through current screen list. NOTE: up and down arrow"},
         {"", "file-by-file scroll is disabled when in \"active\" mode. Press"},
         {"", "Spacebar, PgUp, PgDn, End or Home to re-enable."},
         {"Enter: ", "change to highlighted directory."},
         {"Del: ", "mark/unmark highlighted file for deletion (Del is a toggle)."},
         {"", "Marked files can be deleted before changing directory or"},
         {"", "exiting VELK."},
         {"+ (or =):", " - toggle file protect/unprotect"},
         {"File viewers (if available in your path):", ""},
         {"", "v - OCLO (WordPerfect, Word, Write, ASCII) (your viewer)"},
         {"", "l - LIST (ASCII) (your viewer)"},
         {"  *** PgUp - previous help;  any other key to continue ***", ""},
     }},
};

}  // namespace velk
