// Start-up over the in-memory screen and DOS: the settings file, the command-line forms, the
// two stops, and the state that start-up leaves for the key loop.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "control/command_line.h"
#include "control/settings.h"
#include "support/startup_fixture.h"

namespace velk {
namespace {

// Start-up looks for this entry in the current directory, so the path holds only while C:\WORK is
// current, as add_small_fixture leaves it.
const char* const settings_path = "C:\\WORK\\VELK9CFG.SAV";

// C: with the working directory C:\WORK holding one file, and A: with one file.
void add_small_fixture(SpyDos& dos) {
    dos.add_drive('C', 2048, 1234432);
    dos.add_drive('A', 512, 300000);
    dos.add_dir("C:\\WORK");
    // The listing counts below rest on these files: C:\WORK lists as ".." and NOTES.TXT, two
    // entries, while the root of A: has no ".." and lists DISK.DAT alone.
    dos.add_file("C:\\WORK\\NOTES.TXT", 100);
    dos.add_file("A:\\DISK.DAT", 700);
    dos.set_current("C:\\WORK");
}

// The eight settings in the order the file gives them. The struct around the array lets a table
// row copy a whole set such as defaults, which a bare array member could not do.
struct Settings {
    int16_t values[8];
};

struct SettingsCase {
    const char* name;
    const char* file;  // nullptr: no settings file
    // Last row the fake adapter reports for its font. It reaches last_row only with direct video,
    // fixed_rows 0 and a supported value: 49 and 42 are taken, while 30 falls back to 24.
    int font_last_row;
    Settings expected;
    // Both flags come out of the fourth number. Above 100 it selects direct video and loses 100;
    // what is then 10 or more sets lower case and loses 10. So 113 gives style 3 with flags 0 and
    // 1, and 103 gives 3 with 0 and 0. 100 itself is not above 100, so it only loses 10 and gives
    // 90 with 1 and 1.
    int16_t bios_output;
    int16_t lower_case;
    int16_t last_row;
};

// Cases print as their names, so that test listings stay readable.
[[maybe_unused]] void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

// What stays in force for each setting the file does not supply. The fifth value, fixed rows, is 1
// here, so a run without a file keeps 25 lines even though the adapter reports 49.
constexpr Settings defaults{{7, 14, 15, 3, 1, 9, 1, 112}};

// Reading stops at the first thing that is not a number, and the settings after it keep their
// defaults: "30 31x 32" yields 30 and 31 only, and "30 - 32" yields just 30. Values wrap at 16
// bits: 70000 - 65536 = 4464, and 32768 becomes -32768.
const SettingsCase settings_cases[] = {
    {"no file", nullptr, 49, defaults, 1, 0, 24},
    {"empty file", "", 49, defaults, 1, 0, 24},
    {"taller layout", "7 14 15 113 0 9 1 112\r\n", 49, {{7, 14, 15, 3, 0, 9, 1, 112}}, 0, 1, 49},
    {"fixed rows keep 25 lines",
     "7 14 15 113 1 9 1 112\r\n",
     49,
     {{7, 14, 15, 3, 1, 9, 1, 112}},
     0,
     1,
     24},
    {"43-line mode", "7 14 15 103 0 9 1 112", 42, {{7, 14, 15, 3, 0, 9, 1, 112}}, 0, 0, 42},
    {"no marker, no detection",
     "7 14 15 3 0 9 1 112",
     49,
     {{7, 14, 15, 3, 0, 9, 1, 112}},
     1,
     0,
     24},
    {"unsupported row count",
     "7 14 15 103 0 9 1 112",
     30,
     {{7, 14, 15, 3, 0, 9, 1, 112}},
     0,
     0,
     24},
    {"marker 100 is not direct video",
     "7 14 15 100",
     49,
     {{7, 14, 15, 90, 1, 9, 1, 112}},
     1,
     1,
     24},
    {"marker 110", "7 14 15 110", 49, {{7, 14, 15, 0, 1, 9, 1, 112}}, 0, 1, 24},
    {"marker 113", "7 14 15 113", 49, {{7, 14, 15, 3, 1, 9, 1, 112}}, 0, 1, 24},
    {"marker 103", "7 14 15 103", 49, {{7, 14, 15, 3, 1, 9, 1, 112}}, 0, 0, 24},
    {"marker 13", "7 14 15 13", 49, {{7, 14, 15, 3, 1, 9, 1, 112}}, 1, 1, 24},
    {"only three colours", "4 5 6\r\n", 49, {{4, 5, 6, 3, 1, 9, 1, 112}}, 1, 0, 24},
    {"garbage after a number",
     "30 31x 32 5 0 1 2 3",
     49,
     {{30, 31, 15, 3, 1, 9, 1, 112}},
     1,
     0,
     24},
    {"a sign alone stops", "30 - 32", 49, {{30, 14, 15, 3, 1, 9, 1, 112}}, 1, 0, 24},
    {"any white space, signs",
     "\t-5\r\n+6\n\n 2\f4 0  14\t2 9",
     49,
     {{-5, 6, 2, 4, 0, 14, 2, 9}},
     1,
     0,
     24},
    {"what follows the eighth is ignored",
     "1 2 3 5 1 11 4 5 6 junk",
     49,
     {{1, 2, 3, 5, 1, 11, 4, 5}},
     1,
     0,
     24},
    {"16-bit values wrap as in a 16-bit int",
     "70000 -70000 32768",
     49,
     {{4464, -4464, -32768, 3, 1, 9, 1, 112}},
     1,
     0,
     24},
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, TakesWhatCanBeRead) {
    const SettingsCase& k = GetParam();
    StartupRig rig;
    add_small_fixture(rig.dos);
    // A null file leaves the directory without the entry, while an empty string creates an entry
    // of no length. Start-up treats the two differently once a user settings file is given, so the
    // table keeps them apart.
    if (k.file != nullptr) rig.dos.set_text(settings_path, k.file);
    rig.video.adapter_info.font_last_row = k.font_last_row;
    // start returns -1 when start-up went through and the key loop could begin; a stop gives its
    // exit code instead. The checks after it mean nothing after a stop, hence the ASSERT.
    ASSERT_EQ(rig.start(), -1);
    const ControlState& c = rig.p.control;
    // Listed in the order of the numbers in the file, so that index i matches expected.values[i]
    // and the failure message can name the setting by its position.
    const int16_t got[8] = {c.colour_normal, c.colour_new, c.colour_frame,  c.date_style,
                            c.fixed_rows,    c.sort_mode,  c.colour_marked, c.colour_cursor};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], k.expected.values[i]) << "setting " << i + 1;
    EXPECT_EQ(c.bios_output, k.bios_output);
    EXPECT_EQ(c.lower_case, k.lower_case);
    EXPECT_EQ(c.last_row, k.last_row);
    EXPECT_EQ(c.screen_width, 80);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique.
// "43-line mode" becomes 43_line_mode, so two cases that differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, ::testing::ValuesIn(settings_cases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A display of 24 rows (an 80 x 24 terminal) gets a 24-row screen on either output path and
// whatever the settings say: 24 rows of video memory, last_row 23, 36 entries a page.
TEST(TwentyFourRowDisplay, GivesTheLayoutTwentyFourRows) {
    const struct {
        const char* name;
        const char* file;
        int16_t bios_output;
    } cases[] = {
        {"no settings file", nullptr, 1},
        {"direct video, detection asked for", "7 14 15 103 0 9 1 112", 0},
        {"direct video, fixed rows", "7 14 15 103 1 9 1 112", 0},
        {"BIOS output, no fixed rows", "7 14 15 3 0 9 1 112", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        StartupRig rig;
        add_small_fixture(rig.dos);
        if (k.file != nullptr) rig.dos.set_text(settings_path, k.file);
        // Both values are set before start, which reads them. The font alone would allow a last
        // row of 24; the 24-row display brings that down to 23.
        rig.video.adapter_info.font_last_row = 24;
        rig.video.adapter_info.display_rows = 24;
        ASSERT_EQ(rig.start(), -1);
        EXPECT_EQ(rig.p.control.bios_output, k.bios_output);
        EXPECT_EQ(rig.p.control.last_row, 23);
        EXPECT_EQ(rig.video.rows(), 24);
        // The list has two columns. With 25 rows it fills rows 2 to 20, 19 rows and 38 entries;
        // one row fewer gives 18 rows and 36 entries.
        EXPECT_EQ(page_size(rig.p), 36);
    }
}

TEST(SettingsFileRead, EmptyFileIsNotOpened) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    rig.dos.set_text(settings_path, "");
    ASSERT_EQ(rig.start(), -1);
    EXPECT_EQ(rig.dos.text_reads, 0);
    rig.dos.set_text(settings_path, "1");
    // A second run needs its own rig, and with it its own in-memory DOS, so the settings file has
    // to be set there again and text_reads counts from zero.
    StartupRig again;
    add_small_fixture(again.dos);
    again.dos.set_text(settings_path, "1");
    ASSERT_EQ(again.start(), -1);
    EXPECT_EQ(again.dos.text_reads, 1);
    EXPECT_EQ(again.p.control.colour_normal, 1);
}

// The last argument tells parse_settings whether text goes on beyond the buffer. If it does, a
// number touching the end may be incomplete and is dropped; if not, the end of the text ends the
// number. The return value is how many settings were taken.
TEST(SettingsFileRead, NumberCutOffByTheBufferIsNotTaken) {
    // "250" reaches past what one read holds: only "25" arrives, which is not the number.
    ControlState c;
    const std::string text = "1 2 3 4 5 6 7 250";
    EXPECT_EQ(parse_settings(c, text.data(), text.size() - 1, true), 7);
    EXPECT_EQ(c.colour_cursor, 112);
    EXPECT_EQ(parse_settings(c, text.data(), text.size(), false), 8);
    EXPECT_EQ(c.colour_cursor, 250);
}

TEST(SettingsFileRead, LongFileIsReadAsFarAsItFits) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    // The eighth number straddles the end of what is read at once.
    std::string text = "1 2 3 4 5 6 7 ";
    // The text before the padding is 14 characters, so 4079 spaces bring it to 4093. "250" then
    // takes offsets 4093 to 4095, and a read of 4095 bytes ends after "25". Changing the size of
    // that read means changing this sum.
    text += std::string(4095 - text.size() - 2, ' ');
    text += "250";
    rig.dos.set_text(settings_path, text);
    ASSERT_EQ(rig.start(), -1);
    EXPECT_EQ(rig.p.control.colour_marked, 7);
    EXPECT_EQ(rig.p.control.colour_cursor, 112);
}

// The user's settings file (given as a DOS path) counts only when the current directory
// has no entry of that name at all; an empty file or a directory there keeps the defaults.
TEST(SettingsFileRead, UserFileStandsInOnlyForAMissingEntry) {
    const char* const user_file = "C:\\HOME\\CONFIG\\VELK\\VELK9CFG.SAV";
    struct Case {
        const char* name;
        std::function<void(SpyDos&)> here;  // what the current directory holds
        const char* user_path;              // given to start-up
        // Tells which source won: 1 comes from the user's file, 4 from the file in the current
        // directory, and 9 is the default.
        int16_t sort_mode;
    };
    const Case cases[] = {
        {"nothing here", [](SpyDos&) {}, user_file, 1},
        {"a file here", [](SpyDos& d) { d.set_text(settings_path, "7 14 15 3 1 4"); }, user_file,
         4},
        {"an empty file here", [](SpyDos& d) { d.set_text(settings_path, ""); }, user_file, 9},
        {"a directory here", [](SpyDos& d) { d.add_dir(settings_path); }, user_file, 9},
        {"no user file given", [](SpyDos&) {}, "", 9},
        {"the user file missing", [](SpyDos&) {}, "C:\\HOME\\NOSUCH\\VELK9CFG.SAV", 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartupRig rig;
        add_small_fixture(rig.dos);
        rig.dos.add_dir("C:\\HOME");
        rig.dos.add_dir("C:\\HOME\\CONFIG");
        rig.dos.add_dir("C:\\HOME\\CONFIG\\VELK");
        rig.dos.set_text(user_file, "7 14 15 3 1 1 1 112\r\n");
        k.here(rig.dos);
        // Has to be in place before start, which reads it. An empty path means that there is no
        // user file to fall back on.
        std::snprintf(rig.p.control.user_settings_file, path_max, "%s", k.user_path);
        ASSERT_EQ(rig.start(), -1);
        EXPECT_EQ(rig.p.control.sort_mode, k.sort_mode);
    }
}

// ---- The command line ----

struct ArgumentCase {
    const char* name;
    const char* argument;  // nullptr: no argument
    // What the case adds to the small fixture; an empty function adds nothing and is not called.
    std::function<void(SpyDos&)> extra;
    const char* file_spec;
    // 0 when no drive was typed, otherwise the number of the letter: 1 for A:, 3 for C:.
    int16_t arg_drive;
    int first_disk_drive;  // the drive of the figures read before the first scan
    const char* title_path;
    int entry_count;
    // In these cases a file with an extension has its name padded to eight characters ("DISK
    // "), while a name without one, such as "WORK" or "DOS", is not padded.
    const char* first_name;  // name of the first entry, in scan order
    char first_flag;
    int16_t has_wildcard;  // as typed: before a named directory gets its pattern
};

// Cases print as their names, so that test listings stay readable.
[[maybe_unused]] void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

// Listed from inside, the directory gives "..", FORMAT.COM and EDIT.COM. Entries come in the order
// they were added, so FORMAT.COM has to stay first for the wildcard case to find it there.
void dos_directory(SpyDos& dos) {
    dos.add_dir("C:\\DOS");
    dos.add_file("C:\\DOS\\FORMAT.COM", 22000);
    dos.add_file("C:\\DOS\\EDIT.COM", 400);
}

const ArgumentCase argument_cases[] = {
    {"none", nullptr, nullptr, "*.*", 0, 0, "C:\\WORK\\*.*", 2, "..", ' ', 1},
    {"drive alone", "A:", nullptr, "A:\\*.*", 1, 1, "A:\\*.*", 1, "DISK    ", ' ', 1},
    {"lower-case path with backslash", "c:\\dos\\", dos_directory, "c:\\dos\\*.*", 3, 3,
     "C:\\DOS\\*.*", 3, "..", ' ', 1},
    {"root of the default drive", "\\", dos_directory, "\\*.*", 0, 0, "C:\\*.*", 2, "WORK", ' ', 1},
    {"directory named", "C:\\DOS", dos_directory, "C:\\DOS\\*.*", 3, 3, "C:\\DOS\\*.*", 3, "..",
     ' ', 0},
    {"file named", "C:\\DOS", [](SpyDos& d) { d.add_file("C:\\DOS", 5); }, "C:\\DOS", 3, 3,
     "C:\\DOS", 1, "DOS", ' ', 0},
    {"system directory is one entry", "C:\\SYS",
     [](SpyDos& d) {
         // The file inside shows which way the argument was taken: one entry flagged '$' is the
         // directory itself, whereas listing its contents would give ".." and INSIDE.TXT.
         d.add_dir("C:\\SYS", attr_directory | attr_system);
         d.add_file("C:\\SYS\\INSIDE.TXT", 5);
     },
     "C:\\SYS", 3, 3, "C:\\SYS", 1, "SYS", '$', 0},
    {"hidden directory is listed inside", "C:\\HID",
     [](SpyDos& d) {
         d.add_dir("C:\\HID", attr_directory | attr_hidden);
         d.add_file("C:\\HID\\INSIDE.TXT", 5);
     },
     "C:\\HID\\*.*", 3, 3, "C:\\HID\\*.*", 2, "..", ' ', 0},
    {"trailing slash", "a/",
     [](SpyDos& d) {
         d.add_dir("C:\\WORK\\A");
         d.add_file("C:\\WORK\\A\\IN.TXT", 5);
     },
     "a/*.*", 0, 0, "C:\\WORK\\A\\*.*", 2, "..", ' ', 1},
    {"slashes with a drive", "c:/dos/", dos_directory, "c:/dos/*.*", 3, 3, "C:\\DOS\\*.*", 3, "..",
     ' ', 1},
    {"wildcard", "C:\\DOS\\*.COM", dos_directory, "C:\\DOS\\*.COM", 3, 3, "C:\\DOS\\*.COM", 2,
     "FORMAT  ", ' ', 1},
};

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, BecomesTheFileSpec) {
    const ArgumentCase& k = GetParam();
    StartupRig rig;
    add_small_fixture(rig.dos);
    // Runs after the small fixture, so WORK comes before DOS in the root; the case for "\" expects
    // WORK first.
    if (k.extra) k.extra(rig.dos);
    std::vector<const char*> args;
    if (k.argument != nullptr) args.push_back(k.argument);
    ASSERT_EQ(rig.start(args), -1) << rig.video.memory_console.output;
    EXPECT_STREQ(rig.p.control.file_spec, k.file_spec);
    EXPECT_EQ(rig.p.control.arg_drive, k.arg_drive);
    // front() on an empty vector is undefined, so the test stops here if no disk figures were
    // read.
    ASSERT_FALSE(rig.dos.disk_drives.empty());
    EXPECT_EQ(rig.dos.disk_drives.front(), k.first_disk_drive);
    EXPECT_STREQ(rig.p.screen.title_path, k.title_path);
    ASSERT_EQ(rig.p.table.entry_count, k.entry_count);
    EXPECT_STREQ(rig.p.table.entries[0].name, k.first_name);
    EXPECT_EQ(rig.p.table.entries[0].flag_char, k.first_flag);
    EXPECT_EQ(rig.p.control.has_wildcard, k.has_wildcard);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(argument_cases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(CommandLineSpec, NameAloneIsLookedUpOnceWithTheFullMask) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    ASSERT_EQ(rig.start({"notes.txt"}), -1);
    ASSERT_GE(rig.dos.find_patterns.size(), 2u);
    EXPECT_EQ(rig.dos.find_patterns[0], "notes.txt");
    EXPECT_EQ(rig.p.control.has_wildcard, 0);
    EXPECT_EQ(rig.p.table.entry_count, 1);
    EXPECT_STREQ(rig.p.table.entries[0].name, "NOTES   ");
}

// Nested directories under C: whose DOS path is exactly `length` characters.
std::string deep_directory(SpyDos& dos, std::size_t length) {
    // Builds the path from names of up to eight characters, adding each directory before the one
    // inside it. The length has to be at least 4, the shortest path with a name after the
    // backslash.
    std::string path = "C:";
    while (path.size() < length) {
        const std::size_t room = length - path.size() - 1;  // after the backslash
        std::size_t take = room > 8 ? 8 : room;
        // With 9 characters of room, a name of 8 would leave space for a backslash and no name
        // after it. Taking 7 avoids that: length 12 gives C:\DDDDDDD\D.
        if (room > 8 && room - 8 < 2) take = room - 2;  // leave at least one for the next
        path += '\\';
        path += std::string(take, 'D');
        dos.add_dir(path);
    }
    return path;
}

TEST(CommandLineSpec, DirectoryWhoseSpecJustFitsIsListed) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    // The longest directory that still fits: 103 characters and the four of "\*.*" make 107, which
    // leaves one place for the terminating zero.
    const std::string dir = deep_directory(rig.dos, 103);
    rig.dos.add_file(dir + "\\DEEP.TXT", 1);
    ASSERT_EQ(dir.size(), 103u);
    ASSERT_EQ(rig.start({dir.c_str()}), -1) << rig.video.memory_console.output;
    EXPECT_EQ(std::strlen(rig.p.control.file_spec), 107u);
    EXPECT_EQ(rig.p.table.entry_count, 2);
}

struct TooLongCase {
    const char* name;
    std::size_t dir_length;
    const char* tail;    // typed after the directory
    // 1 when the argument fits and has to be looked up before its pattern turns out too long; 0
    // when the length alone rules it out before any search.
    int finds_expected;  // find first calls before the stop
};

// Cases print as their names, so that test listings stay readable.
[[maybe_unused]] void PrintTo(const TooLongCase& c, std::ostream* os) { *os << c.name; }

class TooLong : public ::testing::TestWithParam<TooLongCase> {};

TEST_P(TooLong, MatchesNothing) {
    const TooLongCase& k = GetParam();
    StartupRig rig;
    add_small_fixture(rig.dos);
    // The string must outlive the call to start, which gets only a pointer to its characters.
    const std::string argument = deep_directory(rig.dos, k.dir_length) + k.tail;
    ASSERT_EQ(rig.start({argument.c_str()}), exit_failure);
    EXPECT_EQ(rig.video.memory_console.output, "No files found.\r\n");
    EXPECT_EQ(static_cast<int>(rig.dos.find_patterns.size()), k.finds_expected);
    // Even a rejected argument has to leave file_spec terminated within its array.
    EXPECT_NE(std::memchr(rig.p.control.file_spec, '\0', path_max), nullptr);
    EXPECT_EQ(rig.video.cursor_shape, 0x0607);
}

const TooLongCase too_long_cases[] = {
    // A directory whose contents' file pattern would need 109 characters.
    {"directory plus its pattern", 104, "", 1},
    // 107 characters and a backslash: "*.*" no longer fits.
    {"trailing backslash", 104, "\\", 0},
    // The argument alone does not fit.
    {"argument itself", 104, "\\ABCDEFGH.TXT", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TooLong, ::testing::ValuesIn(too_long_cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(CommandLineSpec, DriveLetterIsUpperCasedOnlyForTheDriveNumber) {
    char pattern[path_max];
    ASSERT_TRUE(file_spec_from_argument(pattern, "b:"));
    EXPECT_STREQ(pattern, "b:\\*.*");
    // 'b' counts as 'B', and 66 - 64 = 2, while the pattern keeps the letter as typed. A spec
    // without a colon in second place, even one of a single character, gives 0 for the default
    // drive.
    EXPECT_EQ(drive_of_spec(pattern), 2);
    EXPECT_EQ(drive_of_spec("*.*"), 0);
    EXPECT_EQ(drive_of_spec("x"), 0);
    // Not a letter: passed on as it is.
    EXPECT_EQ(drive_of_spec("1:"), '1' - 64);
}

// ---- The stops ----

TEST(StartUpStops, TwoArgumentsBlankTheScreenAndPrintTheUsage) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    rig.fill_screen('X', 0x4E);
    // Has to follow fill_screen, which would overwrite it. This one cell differs from the 0x4E
    // around it, so finding 0x17 on all 25 rows proves that the blanking takes its colour from the
    // cursor's cell.
    rig.video.store(5 * 80 + 3, 'X', 0x17);  // the attribute under the cursor
    rig.video.cursor_row = 5;
    rig.video.cursor_col = 3;
    EXPECT_EQ(rig.start({"a", "b"}), exit_usage);
    EXPECT_EQ(rig.video.memory_console.output,
              "Too many command line parameters.\r\n"
              "Usage: velk [drive:][\\path\\][file[.ext]]\r\n");
    // The text starts at the top row although the cursor stood on row 5: blanking the screen also
    // moves the cursor home.
    EXPECT_EQ(rig.video.row_text(0),
              std::string("Too many command line parameters.") + std::string(47, ' '));
    EXPECT_EQ(rig.video.row_text(1),
              std::string("Usage: velk [drive:][\\path\\][file[.ext]]") + std::string(40, ' '));
    for (int row = 0; row < 25; ++row) {
        if (row > 1) {
            EXPECT_EQ(rig.video.row_text(row), std::string(80, ' ')) << row;
        }
        std::string attrs;
        // row_attrs writes two hex digits for each cell, so a row of 80 cells is 160 characters.
        for (int i = 0; i < 80; ++i) attrs += "17";
        EXPECT_EQ(rig.video.row_attrs(row), attrs) << row;
    }
    EXPECT_EQ(rig.video.cursor_shape, 0x0607);
    // The count of arguments is checked before any directory is searched.
    EXPECT_TRUE(rig.dos.find_patterns.empty());
}

TEST(StartUpStops, NameThatMatchesNothingLeavesTheScreen) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    rig.fill_screen('X', 0x4E);
    rig.video.cursor_row = 7;
    rig.video.cursor_col = 0;
    rig.video.cursor_shape = 0x0D0E;
    EXPECT_EQ(rig.start({"C:\\NOSUCH"}), exit_failure);
    EXPECT_EQ(rig.video.memory_console.output, "No files found.\r\n");
    // Only the message, typed at the cursor, changed the screen.
    for (int row = 0; row < 25; ++row) {
        std::string expected(80, 'X');
        // The message covers its 15 cells and the rest of the row keeps its X, so nothing was
        // cleared before or after it.
        if (row == 7) expected.replace(0, 15, "No files found.");
        EXPECT_EQ(rig.video.row_text(row), expected) << row;
    }
    EXPECT_EQ(rig.video.cursor_shape, 0x0D0E);
    EXPECT_EQ(rig.p.control.saved_cursor_shape, 0x0D0E);
}

// ---- State left for the key loop ----

TEST(StartUpState, StartingPlaceDateAndCursor) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    // The members are day, month and year, in that order; 9 and 4 differ so that a swap would
    // show.
    rig.dos.date = DosDate{9, 4, 2026};
    rig.video.cursor_shape = 0x0B0C;
    ASSERT_EQ(rig.start(), -1);
    const ControlState& c = rig.p.control;
    EXPECT_EQ(c.start_drive, 3);
    EXPECT_STREQ(c.start_dir, "C:\\WORK");
    EXPECT_EQ(rig.p.table.today_day, 9);
    EXPECT_EQ(rig.p.table.today_month, 4);
    EXPECT_EQ(rig.p.table.today_year, 2026);
    EXPECT_EQ(c.saved_cursor_shape, 0x0B0C);
    EXPECT_EQ(c.start_cursor_shape, 0x0B0C);
    EXPECT_EQ(rig.video.cursor_shape & 0x2000, 0x2000);  // hidden while the program runs
    EXPECT_EQ(rig.p.screen.info_page, 3);
    // In the PC character set 0x18 and 0x19 are the up and down arrows, and 0x1A and 0x1B in the
    // last text are right and left. The space after each code ends the hex escape, which would
    // otherwise take in a following hex digit.
    EXPECT_STREQ(rig.p.screen.info_text[0],
                 "Scroll keys: \x18 \x19 Home PgUp PgDn End  c - upper/lower case  p - print");
    EXPECT_STREQ(rig.p.screen.info_text[3],
                 "\"Active file\" keys:  \x1A \x1B - move through current screen list");
}

// start_dir holds 80 characters and the terminating zero. A longer directory leaves it empty
// rather than cut short, and the shutdown then does not change directory; the listing itself still
// works, with ".." and F.TXT.
TEST(StartUpState, StartingDirectoryTooLongIsLeftEmpty) {
    StartupRig rig;
    add_small_fixture(rig.dos);
    const std::string dir = deep_directory(rig.dos, 81);
    rig.dos.add_file(dir + "\\F.TXT", 1);
    rig.dos.set_current(dir);
    ASSERT_EQ(rig.start(), -1);
    EXPECT_STREQ(rig.p.control.start_dir, "");
    EXPECT_EQ(rig.p.table.entry_count, 2);

    // The other side of the limit: exactly 80 characters are kept whole.
    StartupRig fits;
    add_small_fixture(fits.dos);
    const std::string dir80 = deep_directory(fits.dos, 80);
    fits.dos.set_current(dir80);
    ASSERT_EQ(fits.start(), -1);
    EXPECT_EQ(std::string(fits.p.control.start_dir), dir80);
}

}  // namespace
}  // namespace velk
