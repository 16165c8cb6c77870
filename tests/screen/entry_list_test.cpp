// Entry lines in the four size modes, lower case, and whole pages: blanking, the two
// columns, the stored positions, drawn_count and the cursor.
#include "screen/entry_list.h"

#include <cstdio>

#include "platform/screen.h"
#include "screen_fixture.h"

namespace velk {
namespace {

// Draws file and directory entries on the fixture's screen and compares text, attributes, stored
// positions and cursor with written-out lines. The builders make records with fixed texts, and a
// numbered table has a matching function for its expected lines, so the two must change together.
// A single entry is chosen by screen.draw_index and placed by the cursor; a page runs from
// control.top_index to control.end_index and leaves draw_index one past the last entry drawn.
// Filling the screen with Z beforehand makes the cells that drawing leaves alone show up.
struct Figures {
    const char* size;
    const char* waste;
    const char* total;
};

// Texts must arrive padded as the table stores them: "README  " is eight characters, and the
// figures are right-aligned in eight. Time and date are fixed here, so the expected file lines
// with those columns end in 09:05a 15.04.93.
FileEntry file(const char* name, const char* ext, char flag, Figures f, float efficiency,
               uint8_t colour = 0x17) {
    FileEntry e;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.ext, sizeof e.ext, "%s", ext);
    std::snprintf(e.size_text, sizeof e.size_text, "%s", f.size);
    std::snprintf(e.waste_text, sizeof e.waste_text, "%s", f.waste);
    std::snprintf(e.total_text, sizeof e.total_text, "%s", f.total);
    std::snprintf(e.time_text, sizeof e.time_text, "09:05a");
    std::snprintf(e.date_text, sizeof e.date_text, "15.04.93");
    e.flag_char = flag;
    e.kind_mark = ' ';
    e.efficiency = efficiency;
    // Both colours start equal. The short-page test changes colour alone and expects the new value
    // on screen, so colour is the one a page is drawn in.
    e.colour = e.base_colour = colour;
    return e;
}

// Builds on file and then overwrites time, date and kind mark. The nine characters of ...dir...
// start one column further left than a file's eight-character figure, so both end at the same
// column of the line.
FileEntry directory(const char* name, const char* ext = "   ") {
    FileEntry e = file(name, ext, ' ', {"...dir...", "...dir...", "...dir..."}, 0.0f);
    std::snprintf(e.time_text, sizeof e.time_text, "13:30 ");
    std::snprintf(e.date_text, sizeof e.date_text, "01.02.93");
    e.kind_mark = 'x';
    return e;
}

using EntryList = ScreenTest;

TEST_F(EntryList, LinesOfTheFourSizeModes) {
    // In mode 4 a directory shows size 0, one whole cluster as waste and 0.0, so DOS reads 2048
    // there. The record holds just ...dir... texts, so that number has to come from the table.
    p.table.cluster_bytes = 2048;
    const FileEntry readme =
        file("README  ", "TXT", '+', {"    1234", "     814", "    2048"}, 60.3f);
    struct Case {
        int size_mode;
        FileEntry entry;
        const char* line;  // columns 1 to 39 of the entry
    };
    // Modes 0, 1 and 2 swap one figure in the same column. Mode 4 drops time and date for waste
    // and efficiency: README has 1234 of 2048 bytes in use, 814 wasted, 60.3 percent.
    const Case cases[] = {
        {0, readme, "README   TXT+      1234 09:05a 15.04.93"},
        {1, readme, "README   TXT+       814 09:05a 15.04.93"},
        {2, readme, "README   TXT+      2048 09:05a 15.04.93"},
        {4, readme, "README   TXT+      1234       814  60.3"},
        {0, directory("DOS"), "DOS           ...dir... 13:30  01.02.93"},
        {1, directory(".."), "..            ...dir... 13:30  01.02.93"},
        {2, directory("OLD     ", "BAK"), "OLD      BAK  ...dir... 13:30  01.02.93"},
        {4, directory("DOS"), "DOS                   0      2048   0.0"},
        {4, file("FULL    ", "BIN", ' ', {"    4096", "       0", "    4096"}, 100.0f),
         "FULL     BIN       4096         0 100.0"},
        {4, file("ALMOST  ", "BIN", '*', {"    4095", "       1", "    4096"}, 99.9f),
         "ALMOST   BIN*      4095         1  99.9"},
        {4, file("TINY    ", "C  ", '$', {"     109", "    1939", "    2048"}, 5.3f),
         "TINY     C  $       109      1939   5.3"},
        {4, file("EMPTY   ", "   ", ' ', {"       0", "       0", "       0"}, 0.0f),
         "EMPTY                 0         0   0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        p.control.size_mode = static_cast<int16_t>(c.size_mode);
        p.table.entries[3] = c.entry;
        // Slot 3 is drawn on row 2, which shows that the index picks the record and the cursor
        // alone picks the place.
        p.screen.draw_index = 3;
        set_cursor(p.platform, 2, 0);
        // The attribute passed in wins over the record's own 17h: 39 cells turn 1E and the other
        // 41 stay 07.
        draw_entry(p, 0x1E);
        EXPECT_EQ(video.row_text(2), padded(c.line));
        EXPECT_EQ(video.row_attrs(2), runs("1E*39 07*41"));
        EXPECT_EQ(video.cursor_row, 2);
        EXPECT_EQ(video.cursor_col, 39);
    }
}

TEST_F(EntryList, LowerCaseTurnsOnlyLettersOfTheWholeLine) {
    p.control.lower_case = 1;
    p.table.entries[0] = file("COMMAND ", "COM", '+', {"   47845", "    1307", "   49152"}, 97.3f);
    p.table.entries[1] = directory("SUBDIR");
    struct Case {
        int index;
        int size_mode;
        const char* line;
    };
    // This test sets no cluster size, so the mode 4 directory line expects 0 as waste, not 2048.
    const Case cases[] = {
        {0, 0, "command  com+     47845 09:05a 15.04.93"},
        {1, 0, "subdir        ...dir... 13:30  01.02.93"},
        {1, 4, "subdir                0         0   0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        p.control.size_mode = static_cast<int16_t>(c.size_mode);
        p.screen.draw_index = static_cast<int16_t>(c.index);
        // Column 41 is where the right column starts. 41 + 39 = 80, so the line ends at the
        // screen's edge and the expected text needs no padding.
        set_cursor(p.platform, 5, 41);
        draw_entry(p, 0x17);
        EXPECT_EQ(video.row_text(5), std::string(41, ' ') + c.line);
    }
    // The record keeps its upper-case texts.
    EXPECT_STREQ(p.table.entries[0].name, "COMMAND ");
}

// A table of `count` files F000, F001, ... in colour_normal.
void fill_table(Program& p, int count) {
    char name[16];
    for (int i = 0; i < count; ++i) {
        // The remainder keeps the number to three digits, so the name stays eight characters long,
        // as in "F007    ".
        std::snprintf(name, sizeof name, "F%03d    ", i % 1000);
        p.table.entries[i] = file(name, "DAT", ' ', {"     100", "    1948", "    2048"}, 4.9f);
    }
    p.table.entry_count = static_cast<int16_t>(count);
}

// Gives the size mode 0 line for the record fill_table stores at i. It is 39 characters long, so
// whatever a test appends lands on the divider column.
std::string line_of(int i) {
    char line[48];
    std::snprintf(line, sizeof line, "F%03d     DAT        100 09:05a 15.04.93", i % 1000);
    return line;
}

TEST_F(EntryList, ShortPageBlanksTheRestInColourNormal) {
    fill_screen('Z');
    fill_table(p, 3);
    p.table.entries[1].colour = 0x1E;  // dated today
    p.table.entries[2].colour = 0x4F;  // marked
    p.control.top_index = 0;
    // Asks for a full page although the table holds 3 entries; draw_page has to cut end_index down
    // to 3.
    p.control.end_index = static_cast<int16_t>(page_size(p));
    draw_page(p);

    EXPECT_EQ(p.control.end_index, 3);
    EXPECT_EQ(p.screen.drawn_count, 3);
    EXPECT_EQ(p.screen.draw_index, 3);
    // Three entries take rows 2, 3 and 4, and the cursor rests just behind the last one, at column
    // 39.
    EXPECT_EQ(video.cursor_row, 4);
    EXPECT_EQ(video.cursor_col, 39);
    // Column 39 belongs to the divider and keeps what it held.
    const char* attrs[] = {"17*39 07 17*40", "1E*39 07 17*40", "4F*39 07 17*40"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(video.row_text(2 + i), line_of(i) + "Z" + std::string(40, ' '));
        EXPECT_EQ(video.row_attrs(2 + i), runs(attrs[i]));
        EXPECT_EQ(p.table.entries[i].row, 2 + i);
        EXPECT_EQ(p.table.entries[i].col, 0);
    }
    // The unused rows of the left column and the whole right column must be blanked, or entries of
    // a longer page drawn before would remain.
    for (int row = 5; row <= 20; ++row) {
        EXPECT_EQ(video.row_text(row), std::string(39, ' ') + "Z" + std::string(40, ' '));
        EXPECT_EQ(video.row_attrs(row), runs("17*39 07 17*40"));
    }
    for (int row : {0, 1, 21, 24}) EXPECT_EQ(video.row_text(row), padded("", 'Z'));
}

TEST_F(EntryList, FullPageFillsTheLeftColumnThenTheRight) {
    fill_screen('Z');
    fill_table(p, 100);
    p.control.top_index = 0;
    // 19 rows, 2 to 20, times two columns make 38 entries.
    p.control.end_index = 38;
    draw_page(p);

    EXPECT_EQ(p.control.end_index, 38);
    EXPECT_EQ(p.screen.drawn_count, 38);
    EXPECT_EQ(p.screen.draw_index, 38);
    // The 20th entry starts the right column at row 2, the 38th ends it at row 20.
    EXPECT_EQ(video.row_text(2), line_of(0) + "Z " + line_of(19));
    EXPECT_EQ(video.row_attrs(2), runs("17*39 07 17*40"));
    EXPECT_EQ(video.row_text(20), line_of(18) + "Z " + line_of(37));
    EXPECT_EQ(p.table.entries[19].row, 2);
    EXPECT_EQ(p.table.entries[19].col, 41);
    EXPECT_EQ(p.table.entries[37].row, 20);
    EXPECT_EQ(p.table.entries[37].col, 41);
    EXPECT_EQ(p.table.entries[38].col, 0);  // not drawn
    EXPECT_EQ(video.cursor_row, 20);
    // 41 + 39 = 80, one past the last column: the cursor is not wrapped to the next row.
    EXPECT_EQ(video.cursor_col, 80);

    // The next page starts again at row 2, column 0.
    p.control.top_index = 38;
    // The second page covers entries 38 to 75. Its right column starts 19 entries on, at 38 + 19 =
    // 57.
    p.control.end_index = 76;
    draw_page(p);
    EXPECT_EQ(video.row_text(2), line_of(38) + "Z " + line_of(57));
    EXPECT_EQ(p.table.entries[38].row, 2);
    EXPECT_EQ(p.table.entries[38].col, 0);
}

TEST_F(EntryList, LastShortPageOfALongTableKeepsEndIndexAndTheRightColumnBlank) {
    fill_screen('Z');
    fill_table(p, 45);
    // 45 - 38 leaves 7 entries on rows 2 to 8. end_index already equals the entry count and must
    // stay, while drawn_count counts this page and not the table.
    p.control.top_index = 38;
    p.control.end_index = 45;
    draw_page(p);
    EXPECT_EQ(p.control.end_index, 45);
    EXPECT_EQ(p.screen.drawn_count, 7);
    EXPECT_EQ(p.screen.draw_index, 45);
    EXPECT_EQ(video.row_text(8), line_of(44) + "Z" + std::string(40, ' '));
    EXPECT_EQ(video.row_text(9), std::string(39, ' ') + "Z" + std::string(40, ' '));
    EXPECT_EQ(video.cursor_row, 8);
    EXPECT_EQ(video.cursor_col, 39);
}

TEST_F(EntryList, FiftyLinePageHolds88Entries) {
    use_50_lines();
    fill_screen('Z');
    fill_table(p, 100);
    p.control.top_index = 0;
    p.control.end_index = static_cast<int16_t>(page_size(p));
    // Rows 2 to 45 are 44 rows, twice that is 88, and entry 44 opens the right column. The later
    // expectations rest on this size, so a mismatch stops the test here.
    ASSERT_EQ(p.control.end_index, 88);
    draw_page(p);
    EXPECT_EQ(p.screen.drawn_count, 88);
    EXPECT_EQ(video.row_text(2), line_of(0) + "Z " + line_of(44));
    EXPECT_EQ(video.row_text(45), line_of(43) + "Z " + line_of(87));
    EXPECT_EQ(video.row_text(46), padded("", 'Z'));
    EXPECT_EQ(p.table.entries[87].row, 45);
    EXPECT_EQ(p.table.entries[87].col, 41);
}

TEST_F(EntryList, DirectVideoPathDrawsTheSamePage) {
    p.control.bios_output = 0;
    // Twenty entries are one more than a column holds, so entry 19 stands alone at the top right.
    // The screen is not filled with Z here, so column 39 reads as a space.
    fill_table(p, 20);
    p.control.end_index = 38;
    draw_page(p);
    EXPECT_EQ(video.row_text(2), line_of(0) + "  " + line_of(19));
    EXPECT_EQ(video.row_attrs(2), runs("17*39 07 17*40"));
}

}  // namespace
}  // namespace velk
