// The file actions on the highlighted entry and their conditions: Del marks (beside the
// colour), = and + toggle read-only, v and l run a viewer and put the highlight on, and the
// deletion question and pass. Nothing is acted on without a highlighted entry of the page or
// through a path that did not fit.
#include "control/actions.h"

#include "tests/control/control_fixture.h"

namespace velk {
namespace {

using ActionsTest = ControlFixture;

TEST_F(ActionsTest, FullPathsOfEntries) {
    fill(5);
    set_entry(0, "README", "", 5);
    set_entry(1, "..", "", 0, true);
    // Only the padding blanks go: a blank inside a stored name is part of it.
    set_entry(3, "MY FILE ", "T X", 5);
    set_entry(4, "AB      ", "C  ", 5);
    std::strcpy(p.screen.list_dir, "C:\\DOS\\");
    struct Case {
        int index;
        const char* path;
    };
    const Case cases[] = {{0, "C:\\DOS\\README"},
                          {1, "C:\\DOS\\.."},
                          {2, "C:\\DOS\\F002.TXT"},
                          {3, "C:\\DOS\\MY FILE.T X"},
                          {4, "C:\\DOS\\AB.C"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(entry_full_path(p, c.index));
        EXPECT_STREQ(p.control.entry_path, c.path);
    }
    EXPECT_FALSE(entry_full_path(p, -1));
    EXPECT_FALSE(entry_full_path(p, 5));                          // past the table
    std::string long_dir = "C:\\" + std::string(96, 'A') + "\\";  // 100 characters
    std::strcpy(p.screen.list_dir, long_dir.c_str());
    EXPECT_FALSE(entry_full_path(p, 2));  // 108 would not fit with the terminator
    EXPECT_STREQ(p.control.entry_path, "");
    EXPECT_TRUE(entry_full_path(p, 0));  // 106 does
}

TEST_F(ActionsTest, ParentsOfPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\DOS\\SUB\\..", "C:\\DOS"}, {"C:\\DOS\\..", "C:"}, {"C:\\..", "C:"}};
    for (auto [path, parent] : cases) {
        std::strcpy(p.control.entry_path, path);
        parent_of_path(p);
        EXPECT_STREQ(p.control.entry_path, parent) << path;
    }
    char command[path_max];
    EXPECT_TRUE(make_cd_command("C:", command));
    EXPECT_STREQ(command, "cd C:\\");
    EXPECT_TRUE(make_cd_command("C:\\DOS", command));
    EXPECT_STREQ(command, "cd C:\\DOS");
    EXPECT_FALSE(make_cd_command(("C:\\" + std::string(103, 'A')).c_str(), command));
}

TEST_F(ActionsTest, DelMarksAndUnmarks) {
    fill(10, true);
    highlight(0);
    handle_key(p, k_del);
    EXPECT_TRUE(p.table.entries[0].marked);
    EXPECT_EQ(p.table.entries[0].colour, marked);
    EXPECT_EQ(p.table.marked_count, 1);
    EXPECT_EQ(video.row_attrs(2).substr(0, 78), attrs(39, "01"));
    EXPECT_EQ(highlighted(), 1);

    press({k_left, k_del});
    EXPECT_FALSE(p.table.entries[0].marked);
    EXPECT_EQ(p.table.entries[0].colour, normal);
    EXPECT_EQ(p.table.marked_count, 0);
    EXPECT_EQ(video.row_attrs(2).substr(0, 78), attrs(39, "07"));
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(ActionsTest, DelOnTheLastEntryOfThePageKeepsTheModeWithoutHighlight) {
    fill(5, true);
    highlight(4);
    handle_key(p, k_del);
    EXPECT_EQ(p.control.active_mode, 1);
    EXPECT_EQ(p.control.active_index, 4);
    EXPECT_EQ(video.row_attrs(6).substr(0, 78), attrs(39, "01"));
}

TEST_F(ActionsTest, DelOnADirectoryDoesNothing) {
    fill(5, true);
    set_entry(2, "SUB", "", 0, true);
    show();
    highlight(2);
    const uint64_t before = video.generation();
    handle_key(p, k_del);
    EXPECT_EQ(video.generation(), before);
    EXPECT_EQ(p.table.marked_count, 0);
    EXPECT_FALSE(p.table.entries[2].marked);
}

// Only Del marks: with the marking colour the same as the normal one, entries never marked
// stay unmarked and their files stay on the disk.
TEST_F(ActionsTest, OnlyDelMarksWhateverTheColours) {
    p.control.colour_marked = p.control.colour_normal;
    fill(5, true);
    highlight(2);
    handle_key(p, k_del);
    EXPECT_EQ(p.table.marked_count, 1);
    video.after_question = {k_y};
    EXPECT_EQ(press_to_end(k_esc), 0);
    EXPECT_EQ(dos.deleted, std::vector<std::string>{"C:\\DOS\\F002.TXT"});
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(dos.exists("C:\\DOS\\F00" + std::to_string(i) + ".TXT"));
}

TEST_F(ActionsTest, TheQuestionAndTheDeletionPass) {
    fill(38, true);
    highlight(1);
    press({k_del, k_right, k_del});  // 1 and 3 marked, 4 highlighted
    for (int answer : {k_n, k_esc, k_enter, k_y}) {
        SCOPED_TRACE(answer);
        video.after_question = {answer};
        confirm_delete(p);
        EXPECT_EQ(video.question_row,
                  line(11).substr(0, 15) +
                      "\xB3    Remove file(s) marked for deletion? y/n      \xB3" +
                      line(30).substr(25));
        if (answer == k_y) {
            EXPECT_EQ(dos.deleted,
                      (std::vector<std::string>{"C:\\DOS\\F001.TXT", "C:\\DOS\\F003.TXT"}));
            EXPECT_FALSE(dos.exists("C:\\DOS\\F001.TXT"));
            EXPECT_TRUE(dos.exists("C:\\DOS\\F002.TXT"));
        } else {
            EXPECT_TRUE(dos.deleted.empty());
        }
        // The table is not changed: the entries stay, still marked.
        EXPECT_EQ(p.table.entry_count, 38);
        EXPECT_EQ(p.table.marked_count, 2);
        EXPECT_TRUE(p.table.entries[3].marked);
    }
}

TEST_F(ActionsTest, KeysTypedBeforeTheQuestionDoNotAnswerIt) {
    fill(5, true);
    highlight(1);
    handle_key(p, k_del);
    video.keys = {k_y, k_y};
    video.after_question = {k_n};
    confirm_delete(p);
    EXPECT_EQ(video.discarded, 2u);
    EXPECT_TRUE(dos.deleted.empty());
    EXPECT_TRUE(dos.exists("C:\\DOS\\F001.TXT"));
}

TEST_F(ActionsTest, PlusTogglesReadOnly) {
    fill(5, true);
    highlight(1);
    handle_key(p, k_plus);
    EXPECT_EQ(dos.attr_of("C:\\DOS\\F001.TXT"), attr_read_only);
    EXPECT_EQ(p.table.entries[1].flag_char, '+');
    EXPECT_EQ(p.table.entries[1].attrib, attr_archive);  // the sort still sees the scan's
    EXPECT_EQ(video.row_text(3).substr(0, 39), "F001     TXT+       101 10:00a 01-15-93");
    EXPECT_EQ(highlighted(), 2);

    press({k_left, k_plus});
    EXPECT_EQ(dos.attr_of("C:\\DOS\\F001.TXT"), 0);
    EXPECT_EQ(p.table.entries[1].flag_char, ' ');
    EXPECT_EQ(video.row_text(3).substr(0, 39), line(1));
}

TEST_F(ActionsTest, PlusLeavesOtherAttributesAlone) {
    fill(5, true);
    dos.set_attributes("C:\\DOS\\F002.TXT", attr_hidden | attr_archive);
    highlight(2);
    handle_key(p, k_plus);
    EXPECT_EQ(dos.attr_of("C:\\DOS\\F002.TXT"), attr_hidden | attr_archive);
    EXPECT_EQ(p.table.entries[2].flag_char, ' ');
    EXPECT_EQ(highlighted(), 3);  // drawn again, and the highlight moved on
    EXPECT_EQ(video.row_attrs(4).substr(0, 78), attrs(39, "07"));
}

// The flag changes only with the file: a file gone from the disk keeps its flag.
// The refusal is told in a box until a key; that key does nothing else, and the highlight
// stays on the entry.
TEST_F(ActionsTest, PlusOnAFileThatIsGoneChangesNoFlagAndIsTold) {
    fill(5, true);
    dos.delete_file("C:\\DOS\\F002.TXT");
    highlight(2);
    video.keys.push_back(k_right);
    handle_key(p, k_plus);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(p.table.entries[2].flag_char, ' ');
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(p.control.active_index, 2);
}

class RefusingDos : public MemoryDos {
public:
    using MemoryDos::MemoryDos;
    int set_attributes(const char*, uint16_t) override { return 5; }
};

TEST_F(ActionsTest, PlusWhenSettingFailsChangesNoFlag) {
    fill(5, true);
    RefusingDos refusing(video.memory_console);
    refusing.add_drive('C', 2048, 1'000'000);
    refusing.add_dir("C:\\DOS");
    refusing.add_file("C:\\DOS\\F002.TXT", 102);
    Program q(video, refusing);
    q.control = p.control;
    q.table = p.table;
    q.screen = p.screen;
    handle_key(q, k_right);
    handle_key(q, k_right);
    handle_key(q, k_right);
    ASSERT_EQ(q.control.active_index, 2);
    video.keys.push_back(k_right);
    handle_key(q, k_plus);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(q.table.entries[2].flag_char, ' ');
    EXPECT_EQ(q.control.active_index, 2);
    EXPECT_EQ(refusing.attr_of("C:\\DOS\\F002.TXT"), attr_archive);
}

TEST_F(ActionsTest, ViewersRunThroughTheInterpreterAndTheHighlightMovesOn) {
    struct Case {
        int key;
        const char* command;
        std::vector<int> moves;
        int shown;
    };
    const Case cases[] = {
        {k_v, "oclo C:\\DOS\\F003.TXT", {k_right, k_right, k_right, k_right}, 4},
        {k_l, "list C:\\DOS\\F003.TXT", {k_right, k_right, k_right, k_right}, 4},
        {k_v, "oclo C:\\DOS\\F003.TXT", {k_right, k_right, k_right, k_right, k_right, k_left}, 2},
        {k_l, "list C:\\DOS\\F009.TXT", std::vector<int>(10, k_right), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        reset_control();
        p.control.start_cursor_shape = 0x0D0E;
        fill(10);
        dos.commands.clear();
        std::vector<std::string> seen;
        dos.on_command = [&](const std::string& line) {
            seen.push_back(line);
            // The viewer covers the screen.
            for (int i = 0; i < 80 * 25; ++i) video.store(i, '#', 0x07);
        };
        for (int key : c.moves) handle_key(p, key);
        handle_key(p, c.key);
        EXPECT_EQ(dos.commands, std::vector<std::string>{c.command});
        EXPECT_EQ(seen, std::vector<std::string>{c.command});
        EXPECT_EQ(highlighted(), c.shown);
        EXPECT_EQ(video.row_text(0).substr(0, 43), "VELK 9.1 C:\\DOS\\*.* F1: help DOS           ");
        EXPECT_EQ(video.row_text(1), std::string(39, '\xCD') + "\xD1" + std::string(40, '\xCD'));
        EXPECT_EQ(video.row_text(21).find('#'), std::string::npos);
        EXPECT_EQ(entries_in(normal), 9);
        if (c.key == k_v) {
            EXPECT_EQ(p.control.saved_cursor_shape, 0x0D0E);
            EXPECT_EQ(video.cursor_shape, 0x2000);
        }
    }
}

TEST_F(ActionsTest, ViewersIgnoreDirectories) {
    fill(5);
    set_entry(1, "SUB", "", 0, true);
    show();
    highlight(1);
    for (int key : {k_v, k_l}) {
        const uint64_t before = video.generation();
        handle_key(p, key);
        EXPECT_EQ(video.generation(), before);
    }
    EXPECT_TRUE(dos.commands.empty());
}

// With the mode off the file action keys are ignored: nothing is drawn or run.
TEST_F(ActionsTest, FileActionKeysNeedTheMode) {
    fill(5, true);
    const uint64_t before = video.generation();
    for (int key : {k_enter, k_del, k_plus, k_v, k_l, k_space}) handle_key(p, key);
    EXPECT_EQ(video.generation(), before);
    EXPECT_TRUE(dos.commands.empty());
    EXPECT_EQ(p.table.marked_count, 0);
    EXPECT_EQ(dos.attr_of("C:\\DOS\\F000.TXT"), attr_archive);
}

// With nothing highlighted, or a listing whose path did not fit, or an entry whose path does
// not fit, no action touches anything.
TEST_F(ActionsTest, NoActionWithoutAHighlightOrAPath) {
    const char* situations[] = {"nothing highlighted", "title did not fit", "path too long"};
    for (const char* what : situations) {
        SCOPED_TRACE(what);
        reset_control();
        fill(5, true);
        dos.set_attributes("C:\\DOS\\F001.TXT", attr_archive);
        dos.commands.clear();
        const std::string s = what;
        if (s == "nothing highlighted") {
            handle_key(p, k_left);  // mode on, active_index top_index - 1
            ASSERT_EQ(p.control.active_index, -1);
        } else {
            highlight(1);
            if (s == "title did not fit")
                p.screen.title_fits = 0;
            else
                std::strcpy(p.screen.list_dir, ("C:\\DOS\\" + std::string(96, 'A') + "\\").c_str());
        }
        // Enter on a file without marks and Del ask nothing of the platform: silent. With a
        // highlight, +, v and l tell the path that did not fit, each closed by its own key.
        const uint64_t before = video.generation();
        for (int key : {k_enter, k_del}) handle_key(p, key);
        EXPECT_EQ(video.generation(), before);
        for (int key : {k_plus, k_v, k_l}) {
            video.keys.push_back(k_esc);
            handle_key(p, key);
            if (s == "nothing highlighted") {
                EXPECT_EQ(video.generation(), before);
                EXPECT_EQ(video.keys.size(), 1u);
                video.keys.clear();
            } else {
                EXPECT_TRUE(video.keys.empty());
                EXPECT_EQ(video.at_key(12).substr(7, 43),
                          "Its full path is longer than 107 characters");
                EXPECT_EQ(p.control.active_index, 1);
            }
        }
        EXPECT_TRUE(dos.commands.empty());
        EXPECT_EQ(p.table.marked_count, 0);
        EXPECT_EQ(dos.attr_of("C:\\DOS\\F001.TXT"), attr_archive);
        p.screen.title_fits = 1;
    }
}

// A started program listing C:\DOS (the current directory) with its subdirectory SUB and its
// files README.TXT and NOTES; SUB holds A.TXT, B.TXT, C.TXT and its own subdirectory DEEP.
struct EnterTest : ControlFixture {
    void SetUp() override {
        dos.add_file("C:\\DOS\\README.TXT", 10);
        dos.add_dir("C:\\DOS\\SUB");
        dos.add_file("C:\\DOS\\NOTES", 20);
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            dos.add_file(std::string("C:\\DOS\\SUB\\") + name, 30);
        dos.add_dir("C:\\DOS\\SUB\\DEEP");
        dos.add_file("C:\\DOS\\SUB\\DEEP\\X.TXT", 40);
        dos.add_file("C:\\ROOT.TXT", 50);
        ASSERT_EQ(start(), -1);
    }
    // Row 0 of a fresh listing of `pattern` in size mode 0.
    static std::string title_row(const std::string& pattern) {
        const std::string text = "VELK 9.1 " + pattern + " F1: help DOS           ";
        return text + std::string(80 - text.size(), ' ');
    }
    void mark_two_and_enter(int answer);
    std::string current_dir() {
        char dir[path_max];
        dos.current_directory(0, dir, sizeof dir);
        return dir;
    }
};

TEST_F(EnterTest, EnterOnADirectoryListsItFromItsFirstPage) {
    highlight_named("SUB");
    handle_key(p, k_enter);
    EXPECT_EQ(dos.commands, std::vector<std::string>{"cd C:\\DOS\\SUB"});
    EXPECT_STREQ(p.control.file_spec, "C:\\DOS\\SUB\\*.*");
    EXPECT_STREQ(p.screen.list_dir, "C:\\DOS\\SUB\\");
    EXPECT_EQ(current_dir(), "C:\\DOS\\SUB");
    EXPECT_EQ(video.row_text(0), title_row("C:\\DOS\\SUB\\*.*"));
    EXPECT_EQ(p.control.dir_changed, 1);
    EXPECT_EQ(p.control.active_mode, 0);
    EXPECT_EQ(p.control.top_index, 0);
    EXPECT_EQ(highlighted(), -1);
    EXPECT_GE(index_of("A.TXT"), 0);
    EXPECT_EQ(index_of("README.TXT"), -1);
}

// ".." goes up one level; just below the root the command names the root itself (cd C:\),
// so that the root becomes the drive's current directory.
TEST_F(EnterTest, DotDotGoesUpToTheParentAndToTheRoot) {
    highlight_named("SUB");
    handle_key(p, k_enter);
    highlight_named("DEEP");
    handle_key(p, k_enter);
    EXPECT_STREQ(p.control.file_spec, "C:\\DOS\\SUB\\DEEP\\*.*");

    struct Step {
        const char* command;
        const char* pattern;
        const char* list_dir;
        const char* current;
        const char* shown;  // an entry of the listing reached
    };
    const Step steps[] = {
        {"cd C:\\DOS\\SUB", "C:\\DOS\\SUB\\*.*", "C:\\DOS\\SUB\\", "C:\\DOS\\SUB", "A.TXT"},
        {"cd C:\\DOS", "C:\\DOS\\*.*", "C:\\DOS\\", "C:\\DOS", "README.TXT"},
        {"cd C:\\", "C:\\*.*", "C:\\", "C:\\", "ROOT.TXT"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        dos.commands.clear();
        highlight_named("..");
        handle_key(p, k_enter);
        EXPECT_EQ(dos.commands, std::vector<std::string>{s.command});
        EXPECT_STREQ(p.control.file_spec, s.pattern);
        EXPECT_STREQ(p.screen.list_dir, s.list_dir);
        EXPECT_EQ(current_dir(), s.current);
        EXPECT_EQ(video.row_text(0), title_row(s.pattern));
        EXPECT_GE(index_of(s.shown), 0);
    }
    // The root has no "..": the first listing's directory stays recorded for the exit.
    EXPECT_EQ(index_of(".."), -1);
    EXPECT_STREQ(p.screen.first_list_dir, "C:\\DOS");
}

TEST_F(EnterTest, EnterOnAFileWithoutMarksOrWithTheModeOffDoesNothing) {
    const uint64_t before = video.generation();
    handle_key(p, k_enter);  // the mode is off
    EXPECT_EQ(video.generation(), before);
    highlight_named("README.TXT");
    const uint64_t highlighted_at = video.generation();
    handle_key(p, k_enter);
    EXPECT_EQ(video.generation(), highlighted_at);
    EXPECT_TRUE(dos.commands.empty());
    EXPECT_EQ(p.control.dir_changed, 0);
    EXPECT_EQ(p.control.active_mode, 1);
}

// Two files marked, then Enter on SUB: the question (typed-ahead keys dropped first), the
// deletion on Y only, and the change of directory whatever the answer.
void EnterTest::mark_two_and_enter(int answer) {
    highlight_named("README.TXT");
    handle_key(p, k_del);
    highlight_named("SUB");
    handle_key(p, k_del);  // a directory: not marked
    highlight_named("NOTES");
    handle_key(p, k_del);
    ASSERT_EQ(p.table.marked_count, 2);
    highlight_named("SUB");
    video.keys = {k_y};  // typed before the question: never an answer
    video.after_question = {answer};
    handle_key(p, k_enter);
    EXPECT_EQ(video.questions, 1);
    EXPECT_EQ(video.question_row.substr(20, 40), "Remove file(s) marked for deletion? y/n ");
    if (answer == k_y)
        EXPECT_EQ(dos.deleted, (std::vector<std::string>{"C:\\DOS\\README.TXT", "C:\\DOS\\NOTES"}));
    else
        EXPECT_TRUE(dos.deleted.empty());
    EXPECT_EQ(dos.exists("C:\\DOS\\README.TXT"), answer != k_y);
    EXPECT_EQ(dos.commands, std::vector<std::string>{"cd C:\\DOS\\SUB"});
    EXPECT_EQ(p.table.marked_count, 0);
    EXPECT_GE(index_of("A.TXT"), 0);
}

TEST_F(EnterTest, MarkedFilesAreDeletedOnYBeforeTheChange) { mark_two_and_enter(k_y); }

TEST_F(EnterTest, MarkedFilesStayOnAnyOtherKeyAndTheChangeHappens) { mark_two_and_enter(k_n); }

// Enter on a file while files are marked: the question, then every mark cleared and the page
// drawn again (the divider too), so the screen, the count and the marks agree.
TEST_F(EnterTest, EnterOnAFileWithMarksAsksThenClearsEveryMark) {
    highlight_named("README.TXT");
    handle_key(p, k_del);
    highlight_named("NOTES");
    video.after_question = {k_n};
    handle_key(p, k_enter);
    EXPECT_EQ(video.questions, 1);
    EXPECT_TRUE(dos.deleted.empty());
    EXPECT_TRUE(dos.commands.empty());
    EXPECT_EQ(p.table.marked_count, 0);
    EXPECT_FALSE(p.table.entries[index_of("README.TXT")].marked);
    EXPECT_EQ(entries_in(marked), 0);
    for (int row = 2; row <= 20; ++row) EXPECT_EQ(video.cell(row, 39).ch, 0xB3) << row;
    EXPECT_EQ(video.row_text(13).find("Remove"), std::string::npos);
    EXPECT_EQ(p.control.active_mode, 1);
    EXPECT_EQ(p.control.active_index, index_of("NOTES"));
    EXPECT_EQ(highlights().size(), 1u);
    // Del on the file again marks it afresh: the count never goes below 0.
    highlight_named("README.TXT");
    handle_key(p, k_del);
    EXPECT_EQ(p.table.marked_count, 1);
}

}  // namespace
}  // namespace velk
