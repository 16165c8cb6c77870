// Failures told in a box and the I key's entry information: the box's whole rows while it
// stands, the key that closes it (which does nothing else), and the screen repaired after it
// as after the box that came before it. Keys that the actions' own conditions ignore stay
// silent.
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "tests/control/control_fixture.h"

namespace velk {
namespace {

// A started program listing C:\DOS: the entry "..", the directory SUB, the files README.TXT
// (read-only on the disk), NOTES and DATA.BIN, SUB holding A.TXT.
struct ToldTest : ControlFixture {
    void SetUp() override {
        dos.add_dir("C:\\DOS\\SUB");
        dos.add_file("C:\\DOS\\README.TXT", 10);
        dos.add_file("C:\\DOS\\NOTES", 20);
        dos.add_file("C:\\DOS\\DATA.BIN", 30);
        dos.add_file("C:\\DOS\\SUB\\A.TXT", 30);
        ASSERT_EQ(start(), -1);
    }
    // The screen's rows as they stand now.
    std::vector<std::string> screen() const {
        std::vector<std::string> rows;
        for (int row = 0; row < video.rows(); ++row) rows.push_back(video.row_text(row));
        return rows;
    }
    std::vector<std::string> attributes() const {
        std::vector<std::string> rows;
        for (int row = 0; row < video.rows(); ++row) rows.push_back(video.row_attrs(row));
        return rows;
    }
    // A failure box's rows 10 to 10 + lines + 1 (its frame, its lines, and the list beside it
    // as the page left it), from the screen the latest key found.
    void expect_box(const std::vector<std::string>& lines) {
        const std::vector<std::string>& at = video.screens.back();
        const std::string across(69, '\xC4');
        const auto beside = [&](int row, const std::string& middle) {
            return at[row].substr(0, 5) + middle + at[row].substr(76);
        };
        EXPECT_EQ(at[10], beside(10, "\xDA" + across + "\xBF"));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int row = 11 + static_cast<int>(i);
            EXPECT_EQ(at[row], beside(row, "\xB3 " + lines[i] +
                                               std::string(68 - lines[i].size(), ' ') + "\xB3"))
                << "row " << row;
        }
        const int bottom = 11 + static_cast<int>(lines.size());
        EXPECT_EQ(at[bottom], beside(bottom, "\xC0" + across + "\xD9"));
    }
};

TEST_F(ToldTest, TheDeletionPassThatKeepsAFileTellsHowManyAndWhyThenTheEndGoesOn) {
    dos.set_attributes("C:\\DOS\\README.TXT", attr_read_only);
    highlight_named("README.TXT");
    press({k_del, k_del});  // README.TXT and NOTES
    ASSERT_EQ(p.table.marked_count, 2);
    // Y answers the question; the next key closes the box without answering anything.
    video.after_question = {k_y};
    video.after_answer = {k_n};
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_TRUE(dos.exists("C:\\DOS\\README.TXT"));
    EXPECT_FALSE(dos.exists("C:\\DOS\\NOTES"));
    ASSERT_EQ(video.screens.size(), 2u);  // the question, then the box
    expect_box({"1 marked file was not deleted:", "README.TXT: The file is read-only",
                "Press any key to continue."});
    // Repaired as after the question: the page and the divider again.
    for (int row = 10; row <= 14; ++row) EXPECT_EQ(video.row_text(row)[39], '\xB3') << row;
    EXPECT_EQ(video.row_text(12).substr(5, 10), std::string(10, ' '));
}

TEST_F(ToldTest, SeveralKeptFilesAreCountedAndTheChangeOfDirectoryGoesOn) {
    dos.refuse("C:\\DOS\\README.TXT", 5, "Changed since it was listed");
    dos.set_attributes("C:\\DOS\\NOTES", attr_read_only);
    highlight_named("README.TXT");
    press({k_del, k_del, k_del});  // README.TXT, NOTES, DATA.BIN
    highlight_named("SUB");
    video.after_question = {k_y};
    video.after_answer = {k_esc};  // closes the box; it ends nothing
    handle_key(p, k_enter);
    EXPECT_TRUE(video.keys.empty());
    expect_box({"2 marked files were not deleted:", "README.TXT: Changed since it was listed",
                "Press any key to continue."});
    EXPECT_FALSE(dos.exists("C:\\DOS\\DATA.BIN"));
    EXPECT_STREQ(p.control.file_spec, "C:\\DOS\\SUB\\*.*");
    EXPECT_GE(index_of("A.TXT"), 0);
}

TEST_F(ToldTest, ARefusedChangeOfDirectoryIsToldAndTheListingStays) {
    // The interpreter writes "Invalid directory" at the cursor, behind the box: nothing of
    // it may stay once the screen is repaired, into a subdirectory or up to the parent.
    struct Case {
        const char* entry;
        const char* refused;
        const char* headline;
    };
    const Case cases[] = {{"SUB", "C:\\DOS\\SUB", "Cannot change to SUB"},
                          {"..", "C:\\", "Cannot change to .."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        dos.refuse(c.refused, 5, "Changed since it was listed");
        highlight_named(c.entry);
        const int entry = p.control.active_index;
        const std::vector<std::string> before = screen();
        const std::vector<std::string> before_attrs = attributes();
        const std::string pattern = p.control.file_spec;
        video.memory_console.output.clear();
        video.keys = {k_space};  // closes the box; it leaves nothing
        handle_key(p, k_enter);
        EXPECT_TRUE(video.keys.empty());
        EXPECT_EQ(video.memory_console.output, "Invalid directory\r\n");
        expect_box({c.headline, "Changed since it was listed", "Press any key to continue."});
        EXPECT_EQ(p.control.file_spec, pattern);
        EXPECT_STREQ(p.screen.list_dir, "C:\\DOS\\");
        EXPECT_EQ(p.control.dir_changed, 0);
        EXPECT_EQ(p.control.active_mode, 1);
        EXPECT_EQ(p.control.active_index, entry);
        // The whole screen as before, the highlight included.
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(attributes(), before_attrs);
    }
}

TEST_F(ToldTest, RefusedToggleAndViewersAreToldWithTheHighlightKept) {
    dos.refuse("C:\\DOS\\NOTES", 5, "");  // no words of its own: the code's
    int viewed = 0;
    dos.on_command = [&](const std::string&) { ++viewed; };
    struct Case {
        int key;
        const char* headline;
    };
    const Case cases[] = {{k_plus, "Cannot change the read-only attribute of NOTES"},
                          {k_v, "Cannot show NOTES"},
                          {k_l, "Cannot show NOTES"}};
    highlight_named("NOTES");
    const int notes = p.control.active_index;
    const std::vector<std::string> before = screen();
    const std::vector<std::string> before_attrs = attributes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        video.keys = {k_right};
        handle_key(p, c.key);
        EXPECT_TRUE(video.keys.empty());
        expect_box({c.headline, "Access denied", "Press any key to continue."});
        EXPECT_EQ(p.control.active_index, notes);
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(attributes(), before_attrs);
    }
    EXPECT_EQ(viewed, 0);
    EXPECT_EQ(dos.attr_of("C:\\DOS\\NOTES"), attr_archive);
}

TEST_F(ToldTest, KeysTheActionsThemselvesIgnoreStaySilent) {
    highlight_named("SUB");
    const uint64_t before = video.generation();
    handle_key(p, k_plus);  // = on a directory changes nothing, as on a hidden file
    EXPECT_TRUE(video.screens.empty());
    EXPECT_GT(video.generation(), before);  // drawn again, and the highlight moved on
    highlight_named("NOTES");
    handle_key(p, k_enter);  // Enter on a file without marks
    handle_key(p, k_v);      // runs the viewer: nothing to tell
    EXPECT_TRUE(video.screens.empty());
}

TEST_F(ToldTest, TheIKeyShowsTheDrivesLinesAndRepairsTheScreen) {
    dos.set_entry_info("C:\\DOS\\NOTES",
                       {{"Name", "caf\xC3\xA9 notes"}, {"Type", "file"}, {"Size", "20 bytes"}});
    handle_key(p, k_i);  // outside active mode: nothing
    EXPECT_TRUE(video.text_boxes.empty());
    EXPECT_TRUE(video.screens.empty());

    highlight_named("NOTES");
    const int notes = p.control.active_index;
    const std::vector<std::string> before = screen();
    const std::vector<std::string> before_attrs = attributes();
    video.keys = {k_esc};  // closes the box; it ends nothing
    handle_key(p, k_i);
    EXPECT_TRUE(video.keys.empty());
    ASSERT_EQ(video.text_boxes.size(), 1u);
    const RecordedTextBox& box = video.text_boxes[0];
    EXPECT_EQ(box.title, "NOTES");
    EXPECT_EQ(box.hint, "Press any key to continue");
    // The name may take three rows; the box stands in the help box's columns from row 3.
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 75);
    EXPECT_EQ(box.bottom, 3 + 3 + 5);
    ASSERT_EQ(box.lines.size(), 3u);
    EXPECT_EQ(box.lines[0].label, "Name");
    EXPECT_EQ(box.lines[0].text, "caf\xC3\xA9 notes");
    EXPECT_EQ(box.lines[0].rows, 3);
    EXPECT_EQ(box.lines[2].text, "20 bytes");
    EXPECT_EQ(box.lines[2].rows, 1);

    // While it stood: the box over the list (laid into the cells by the in-memory screen).
    const std::vector<std::string>& at = video.screens.back();
    EXPECT_EQ(at[3].substr(5, 71), "\xDA" + std::string(69, '\xC4') + "\xBF");
    EXPECT_EQ(at[4].substr(5, 71),
              "\xB3" + std::string(32, ' ') + "NOTES" + std::string(32, ' ') + "\xB3");
    EXPECT_EQ(at[5].substr(5, 71), "\xB3 Name         caf? notes" + std::string(45, ' ') + "\xB3");
    EXPECT_EQ(at[11].substr(5, 71), "\xC0" + std::string(69, '\xC4') + "\xD9");

    // After it: the screen as before, the highlight on the same entry.
    EXPECT_EQ(p.control.active_mode, 1);
    EXPECT_EQ(p.control.active_index, notes);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(attributes(), before_attrs);
}

TEST_F(ToldTest, TheIKeyOnTheDrivesOwnLinesAndOnARefusedEntry) {
    highlight_named("README.TXT");
    video.keys = {k_space};
    handle_key(p, k_i);
    ASSERT_EQ(video.text_boxes.size(), 1u);
    const RecordedTextBox& box = video.text_boxes[0];
    ASSERT_EQ(box.lines.size(), 4u);
    EXPECT_EQ(box.lines[0].text, "README.TXT");
    EXPECT_EQ(box.lines[1].text, "-----A");
    EXPECT_EQ(box.lines[2].text, "10 bytes");
    EXPECT_EQ(box.lines[3].text, "1993-01-15 12:00:00");

    dos.refuse("C:\\DOS\\README.TXT", 2, "Changed since it was listed");
    video.keys = {k_space};
    handle_key(p, k_i);
    EXPECT_EQ(video.text_boxes.size(), 1u);
    expect_box({"Cannot show information on README.TXT", "Changed since it was listed",
                "Press any key to continue."});
    EXPECT_EQ(p.control.active_mode, 1);
}

// A drive with more lines than the list area holds: the box keeps within the list, so the
// bottom lines stay as they are.
TEST_F(ToldTest, AnInformationBoxKeepsWithinTheList) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < 16; ++i) lines.emplace_back("Line", std::to_string(i));
    dos.set_entry_info("C:\\DOS\\NOTES", lines);
    highlight_named("NOTES");
    const std::vector<std::string> before = screen();
    video.keys = {k_space};
    handle_key(p, k_i);
    ASSERT_EQ(video.text_boxes.size(), 1u);
    // The list ends at row 20: the box keeps within it, as many lines as fit.
    EXPECT_EQ(video.text_boxes[0].bottom, 20);
    EXPECT_EQ(video.text_boxes[0].lines.size(), 12u);  // the first, a name, takes three rows
    EXPECT_EQ(screen(), before);
}

TEST(DosErrors, CodesInWordsAndTheImplementationsOwnFirst) {
    char room[32];
    const std::pair<int, const char*> cases[] = {
        {2, "File not found"}, {3, "Path not found"},           {5, "Access denied"},
        {15, "Invalid drive"}, {39, "Insufficient disk space"}, {77, "DOS error 77"}};
    for (auto [code, text] : cases) EXPECT_STREQ(dos_error_text(code, room, sizeof room), text);

    MemoryVideo video;
    MemoryDos dos(video.memory_console);
    dos.add_drive('C', 512, 0);
    dos.add_file("C:\\A.TXT", 1, attr_read_only);
    char reason[16];
    EXPECT_EQ(dos.delete_file("C:\\A.TXT"), 5);
    failure_reason(dos, 5, reason, sizeof reason);
    EXPECT_STREQ(reason, "The file is rea");  // cut to the room given
    dos.refuse("C:\\A.TXT", 5, "caf\xC3\xA9");
    EXPECT_EQ(dos.delete_file("C:\\A.TXT"), 5);
    failure_reason(dos, 5, reason, sizeof reason);
    EXPECT_STREQ(reason, "caf??");  // nothing from 80h up reaches the text screen
    dos.refuse("C:\\A.TXT", 19, "");
    EXPECT_EQ(dos.delete_file("C:\\A.TXT"), 19);
    failure_reason(dos, 19, reason, sizeof reason);
    EXPECT_STREQ(reason, "Disk is write-p");
}

}  // namespace
}  // namespace velk
