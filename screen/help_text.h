// The texts of the two help pages: a title and fifteen rows each, every row in up to two
// parts, the first in colour_new and the second, right after it, in colour_normal.
#pragma once

namespace velk {

inline constexpr int help_text_rows = 15;  // rows 5 to 19 of the box

struct HelpRow {
    const char* new_part;
    const char* normal_part;
};

struct HelpPage {
    const char* title;
    HelpRow rows[help_text_rows];
};

extern const HelpPage help_pages[2];

}  // namespace velk
