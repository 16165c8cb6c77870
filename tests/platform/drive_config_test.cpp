// The drive definitions of the mtools configuration syntax: sections, variables, quoting,
// comments and case; the first definition within a file, later files replacing a letter;
// C: and every other section ignored; '~' as the home directory.
#include "platform/drive_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk {
namespace {

// A definition written as one line for comparison: "A file=/x.img partition=0 offset=0 !fault".
std::string described(const DriveDefinition& d) {
    std::string out = std::string(1, d.letter) + " file=" + d.file +
                      " partition=" + std::to_string(d.partition) +
                      " offset=" + std::to_string(d.offset);
    if (!d.fault.empty()) out += " !" + d.fault;
    return out;
}

std::vector<std::string> described(const std::vector<DriveDefinition>& table) {
    std::vector<std::string> out;
    for (const DriveDefinition& d : table) out.push_back(described(d));
    return out;
}

using Lines = std::vector<std::string>;

TEST(DriveConfigTest, OneFileGivesItsDriveSections) {
    struct Case {
        const char* text;
        Lines expected;
    };
    const Case cases[] = {
        {"drive a: file=\"/img/floppy.img\"\n", {"A file=/img/floppy.img partition=0 offset=0"}},
        // Line ends count as blanks; a value may stand bare, with blanks around '='.
        {"drive\nb:\nfile\n=\n/dev/sdb partition=2", {"B file=/dev/sdb partition=2 offset=0"}},
        {"DRIVE D: FILE=\"/x.img\" OFFSET=32256", {"D file=/x.img partition=0 offset=32256"}},
        {"drive e: file=\"/x.img\" offset=0x7e00", {"E file=/x.img partition=0 offset=32256"}},
        // A comment runs to the line end, even inside what looks like a section.
        {"# drive a: file=\"/old.img\"\ndrive a: file=\"/new.img\" # the floppy\n",
         {"A file=/new.img partition=0 offset=0"}},
        // A quoted file keeps its blanks and its '#'.
        {"drive a: file=\"/my disks/#1.img\"", {"A file=/my disks/#1.img partition=0 offset=0"}},
        // Flags and other variables of the section are ignored.
        {"drive a: file=\"/f.img\" exclusive mformat_only fat_bits=12 cylinders=80",
         {"A file=/f.img partition=0 offset=0"}},
        // Within one file the first definition of a letter counts.
        {"drive a: file=\"/first.img\"\ndrive A: file=\"/second.img\" offset=512",
         {"A file=/first.img partition=0 offset=0"}},
        // C: is always the host.
        {"drive c: file=\"/dev/sda1\"\ndrive d: file=\"/d.img\"",
         {"D file=/d.img partition=0 offset=0"}},
        // Global variables and variables before any section define nothing.
        {"MTOOLS_SKIP_CHECK=1\nfile=\"/stray.img\"\nmtools_lower_case=1", {}},
        // Another kind of section ends the drive's: its variables do not reach the drive.
        {"drive a: file=\"/a.img\"\ndrive+ a: offset=99\n", {"A file=/a.img partition=0 offset=0"}},
        {"drive a: file=\"~/floppy.img\"", {"A file=~/floppy.img partition=0 offset=0"}},
        {"", {}},
        {"drive", {}},
        {"drive 1: file=\"/x\"", {}},
        {"drive ab: file=\"/x\"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(parse_drive_config(c.text)), c.expected) << c.text;
}

TEST(DriveConfigTest, UnusableDefinitionsCarryTheirFault) {
    struct Case {
        const char* text;
        Lines expected;
    };
    const Case cases[] = {
        {"drive a: exclusive", {"A file= partition=0 offset=0 !no file= in its definition"}},
        {"drive a: file=\"/x\" partition=5",
         {"A file=/x partition=0 offset=0 !partition= is not a primary partition 1 to 4"}},
        {"drive a: file=\"/x\" partition=0",
         {"A file=/x partition=0 offset=0 !partition= is not a primary partition 1 to 4"}},
        {"drive a: file=\"/x\" offset=12k",
         {"A file=/x partition=0 offset=0 !offset= is not a number"}},
        {"drive a: file=\"/x\" offset=99999999999999999999999",
         {"A file=/x partition=0 offset=0 !offset= is not a number"}},
        // An unclosed quote runs to the end of the text.
        {"drive a: file=\"/x y", {"A file=/x y partition=0 offset=0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(parse_drive_config(c.text)), c.expected) << c.text;
}

TEST(DriveConfigTest, LaterFilesReplaceALettersDefinition) {
    std::vector<DriveDefinition> table =
        parse_drive_config("drive a: file=\"/sys-a.img\"\ndrive b: file=\"/sys-b.img\"");
    merge_drive_definitions(table, parse_drive_config("drive b: file=\"/user-b.img\" offset=512"));
    merge_drive_definitions(table, parse_drive_config("drive e: file=\"/env-e.img\""));
    EXPECT_EQ(described(table), (Lines{"A file=/sys-a.img partition=0 offset=0",
                                       "B file=/user-b.img partition=0 offset=512",
                                       "E file=/env-e.img partition=0 offset=0"}));
    ASSERT_NE(find_drive_definition(table, 'b'), nullptr);
    EXPECT_EQ(find_drive_definition(table, 'b')->file, "/user-b.img");
    EXPECT_EQ(find_drive_definition(table, 'Z'), nullptr);
}

TEST(DriveConfigTest, TildeAtTheStartIsTheHomeDirectory) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"~/floppy.img", "/home/ann/floppy.img"}, {"~", "/home/ann"},
        {"~bob/floppy.img", "~bob/floppy.img"},  // another user's home is not guessed
        {"/img/~/x.img", "/img/~/x.img"},         {"floppy.img", "floppy.img"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_home(c.path, "/home/ann"), c.expected) << c.path;
}

}  // namespace
}  // namespace velk
