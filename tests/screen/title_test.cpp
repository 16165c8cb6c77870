// The title bar, the double line and the divider, and the full path and listed directories
// that the first title of a directory works out.
#include "screen/title.h"

#include "platform/memory/memory_dos.h"
#include "platform/screen.h"
#include "screen_fixture.h"

namespace velk {
namespace {

using Title = ScreenTest;

// Row 1 as drawn: 39 + 1 + 40 = 80 cells, with the joint at column 39, where the divider of the
// rows below meets the double line.
const std::string double_line_row = std::string(39, '\xCD') + "\xD1" + std::string(40, '\xCD');

// Each shorter label carries blanks up to the 14 characters of the longest one, which is what
// wipes the old word. The colours split at 9 + 10 = 19 cells for name and path, then 10 + 14 = 24
// for the help text and label, and the other 37 cells stay untouched.
TEST_F(Title, SizeModeLabelsReplaceEachOtherWithoutRemnant) {
    dos.answer = "C:\\DOS\\*.*";
    struct Case {
        int size_mode;
        const char* row;
    };
    // From the longest word to the shortest, without blanking row 0 in between.
    const Case cases[] = {
        {4, "VELK 9.1 C:\\DOS\\*.* F1: help SIZE/WASTE/EFF"},
        {2, "VELK 9.1 C:\\DOS\\*.* F1: help TOTAL         "},
        {1, "VELK 9.1 C:\\DOS\\*.* F1: help WASTE         "},
        {0, "VELK 9.1 C:\\DOS\\*.* F1: help DOS           "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size_mode);
        p.control.size_mode = static_cast<int16_t>(c.size_mode);
        draw_title(p);
        EXPECT_EQ(video.row_text(0), padded(c.row));
        EXPECT_EQ(video.row_attrs(0), runs("1F*19 1E*24 07*37"));
        EXPECT_EQ(video.row_text(1), double_line_row);
        EXPECT_EQ(video.row_attrs(1), runs("1F*80"));
    }
    EXPECT_EQ(dos.calls, 1);  // computed once, then only drawn
}

TEST_F(Title, TitleLongerThan80IsCutByTheDoubleLineOnBothPaths) {
    // 9 + 60 + 24 characters: the label runs 13 characters past column 79.
    const std::string path = "C:\\" + std::string(51, 'A') + "\\*.TXT";
    // Guards the arithmetic of the test: 3 + 51 + 6 = 60. The visible part of the label is then 80
    // - 69 = 11 cells.
    ASSERT_EQ(path.size(), 60u);
    for (int bios : {1, 0}) {
        SCOPED_TRACE(bios);
        fill_screen('Z');
        p.control.bios_output = static_cast<int16_t>(bios);
        // Makes draw_title ask for the path again, since the first pass has left the flag set.
        p.screen.title_ready = 0;
        dos.answer = path;
        draw_title(p);
        EXPECT_EQ(video.row_text(0), "VELK 9.1 " + path + " F1: help D");
        EXPECT_EQ(video.row_attrs(0), runs("1F*69 1E*11"));
        EXPECT_EQ(video.row_text(1), double_line_row);
        EXPECT_EQ(video.row_attrs(1), runs("1F*80"));
        // The flag speaks of the path fitting its buffer, not of the title fitting the row, so a
        // title cut at column 79 still counts.
        EXPECT_EQ(p.screen.title_fits, 1);
    }
}

// The path has 3 + 140 + 4 = 147 characters, and the DOS of the fixture keeps as many as the
// buffer holds, here 107. The help text would start at column 9 + 107 = 116, past the row's end,
// so the row has one colour only.
TEST_F(Title, FullPathThatDoesNotFitShowsTheDisplayTextAndRefusesActions) {
    const std::string path = "C:\\" + std::string(140, 'B') + "\\*.*";
    dos.answer = path;
    draw_title(p);
    EXPECT_EQ(std::string(p.screen.title_path), path.substr(0, 107));
    EXPECT_EQ(p.screen.title_fits, 0);
    EXPECT_EQ(video.row_text(0), "VELK 9.1 " + path.substr(0, 71));
    EXPECT_EQ(video.row_attrs(0), runs("1F*80"));
    EXPECT_EQ(video.row_text(1), double_line_row);

    // The next directory's path fits again.
    dos.answer = "C:\\DOS\\*.*";
    p.screen.title_ready = 0;
    p.control.dir_changed = 1;
    draw_title(p);
    // The refusal must not stick: a path that fits sets the flag again.
    EXPECT_EQ(p.screen.title_fits, 1);
    EXPECT_STREQ(p.screen.list_dir, "C:\\DOS\\");
}

TEST_F(Title, DividerRunsDownToTheLastListRow) {
    struct Case {
        bool tall;
        int last_list_row;
    };
    // The tall case has to come last, because use_50_lines is not undone between the passes.
    for (const Case c : {Case{false, 20}, Case{true, 45}}) {
        SCOPED_TRACE(c.last_list_row);
        if (c.tall) use_50_lines();
        fill_screen(' ');
        draw_title(p);
        const std::string divider_row = std::string(39, ' ') + "\xB3" + std::string(40, ' ');
        for (int row = 2; row <= c.last_list_row; ++row) {
            EXPECT_EQ(video.row_text(row), divider_row) << row;
            // The cells beside column 39 keep the 07 of the fill, so draw_title touches nothing
            // but the divider in the list rows.
            EXPECT_EQ(video.row_attrs(row), runs("07*39 1F 07*40")) << row;
        }
        // The row below the list belongs to the information lines and must stay free of the
        // divider.
        EXPECT_EQ(video.row_text(c.last_list_row + 1), padded(""));
        EXPECT_EQ(video.row_attrs(c.last_list_row + 1), runs("07*80"));
    }
}

// list_dir keeps its closing backslash and first_list_dir drops it, even for a root, which becomes
// "C:". As dir_changed is not set here, each pass replaces first_list_dir too.
TEST_F(Title, ListedDirectoriesOfARootAndASubdirectory) {
    struct Case {
        const char* full_path;
        const char* list_dir;
        const char* first_list_dir;
    };
    const Case cases[] = {
        {"C:\\*.*", "C:\\", "C:"},
        {"C:\\DOS\\*.*", "C:\\DOS\\", "C:\\DOS"},
        {"A:\\GAMES\\OLD\\*.EXE", "A:\\GAMES\\OLD\\", "A:\\GAMES\\OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full_path);
        p.screen.title_ready = 0;
        dos.answer = c.full_path;
        draw_title(p);
        EXPECT_EQ(p.screen.title_ready, 1);
        EXPECT_STREQ(p.screen.title_path, c.full_path);
        EXPECT_STREQ(p.screen.list_dir, c.list_dir);
        EXPECT_STREQ(p.screen.first_list_dir, c.first_list_dir);
    }
}

TEST_F(Title, FirstListedDirectoryStaysAfterAChangeOfDirectory) {
    dos.answer = "C:\\WORK\\*.*";
    draw_title(p);
    // With this flag set, a new title renews list_dir but leaves first_list_dir at the directory
    // listed first.
    p.control.dir_changed = 1;
    p.screen.title_ready = 0;
    dos.answer = "C:\\WORK\\SUB\\*.*";
    draw_title(p);
    EXPECT_STREQ(p.screen.list_dir, "C:\\WORK\\SUB\\");
    EXPECT_STREQ(p.screen.first_list_dir, "C:\\WORK");
    EXPECT_EQ(video.row_text(0), padded("VELK 9.1 C:\\WORK\\SUB\\*.* F1: help DOS"));
}

// The DOS gets the spec as typed and answers in lower case, so the capitals can only come from
// draw_title, which must change its own copy and not file_spec.
TEST_F(Title, LowerCaseSpecShowsUpperCaseAndStaysAsTyped) {
    std::snprintf(p.control.file_spec, path_max, "c:\\work\\*.txt");
    dos.answer = "c:\\work\\*.txt";
    draw_title(p);
    EXPECT_EQ(dos.asked, "c:\\work\\*.txt");
    EXPECT_STREQ(p.control.file_spec, "c:\\work\\*.txt");
    EXPECT_STREQ(p.screen.title_path, "C:\\WORK\\*.TXT");
    EXPECT_EQ(video.row_text(0), padded("VELK 9.1 C:\\WORK\\*.TXT F1: help DOS"));
}

TEST_F(Title, RedrawDividerRepairsColumn39AndDrawsThePage) {
    fill_screen('Z');
    // Without entries the list areas hold nothing but blanks, so whole rows can be compared.
    p.table.entry_count = 0;
    redraw_divider(p);
    // The list areas are blank in colour_normal on both sides of the divider.
    for (int row : {2, 11, 20}) {
        EXPECT_EQ(video.row_text(row), std::string(39, ' ') + "\xB3" + std::string(40, ' '));
        EXPECT_EQ(video.row_attrs(row), runs("17*39 1F 17*40"));
    }
    // Rows 21 and 1 keep their Z: the redraw covers rows 2 to 20 and neither the information lines
    // nor the double line.
    EXPECT_EQ(video.row_text(21), padded("", 'Z'));
    EXPECT_EQ(video.row_text(1), padded("", 'Z'));
}

// The same title over the in-memory DOS: a relative file_spec made absolute from the current
// directory, and a file_spec whose drive does not exist.
struct TitleOverMemoryDos : ::testing::Test {
    // The order of the members matters: the DOS is built on the screen's console, and the program
    // on both.
    MemoryVideo video;
    MemoryDos dos{video.console()};
    Program p{video, dos};

    TitleOverMemoryDos() {
        dos.add_drive('C', 2048, 1000000);
        dos.add_dir("C:\\DOS");
        dos.set_current("C:\\DOS");
    }
};

TEST_F(TitleOverMemoryDos, RelativeSpecIsListedFromTheCurrentDirectory) {
    std::snprintf(p.control.file_spec, path_max, "*.*");
    draw_title(p);
    EXPECT_EQ(video.row_text(0), padded("VELK 9.1 C:\\DOS\\*.* F1: help DOS"));
    EXPECT_STREQ(p.screen.list_dir, "C:\\DOS\\");
    EXPECT_STREQ(p.screen.first_list_dir, "C:\\DOS");
    EXPECT_EQ(p.screen.title_fits, 1);
}

TEST_F(TitleOverMemoryDos, SpecThatHasNoFullPathLeavesNoDirectoryToActOn) {
    std::snprintf(p.control.file_spec, path_max, "Q:\\*.*");
    draw_title(p);
    // The two blanks in a row are the one after the name and the one before the help text, with an
    // empty path between them.
    EXPECT_EQ(video.row_text(0), padded("VELK 9.1  F1: help DOS"));
    EXPECT_EQ(p.screen.title_fits, 0);
    EXPECT_STREQ(p.screen.list_dir, "");
}

}  // namespace
}  // namespace velk
