// The in-memory DOS: find first and next with wildcards, the attribute mask and directory
// order, paths and current directories per drive, disk figures per listed directory, text
// files and the printer, deletion and attributes, and the small command interpreter.
#include "platform/memory/memory_dos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_video.h"

namespace velk {
namespace {

// Builds a small drive C: in memory and checks what the DOS calls report about it. SetUp fills the
// tree before each test, and Google Test makes a new fixture per test, so deletions, current
// directories and logs do not carry over. Many tests go through names(), which drives a find first
// and next loop; the others call the file, path and command functions directly and then read back
// the recorded state: console.output, printer, deleted and commands. Paths without a drive letter
// resolve against the current drive, which starts as C: at its root.
struct MemoryDosTest : ::testing::Test {
    MemoryConsole console;
    // Must stay declared after console: members are built in declaration order, and this one is
    // constructed from it.
    MemoryDos dos{console};

    void SetUp() override {
        dos.add_drive('C', 2048, 1'000'000);
        dos.add_dir("C:\\DOS");
        dos.add_file("C:\\DOS\\README.TXT", 4095);
        dos.add_file("C:\\DOS\\HIDDEN.SYS", 10, attr_hidden | attr_read_only);
        // The directory bit is passed along with the system bit, so this entry needs both in a
        // search mask to be listed.
        dos.add_dir("C:\\DOS\\SYSDIR", attr_directory | attr_system);
        dos.add_file("C:\\DOS\\NOEXT", 1);
        // Larger than 4,294,967,295, so a size cut to 32 bits anywhere on the way would show in
        // the find record.
        dos.add_file("C:\\DOS\\BIG.DAT", 5'000'000'000ULL);
        dos.add_file("C:\\COMMAND.COM", 47845);
    }

    // Every name find first and next give, in order.
    std::vector<std::string> names(const char* pattern, uint8_t mask) {
        // A failed find first gives an empty list, the same as no match, so tests that care about
        // the failure call find_first themselves.
        std::vector<std::string> out;
        FindRecord r;
        // The one record is both result and position: find_next continues from what find_first
        // left in it, and any nonzero code ends the loop.
        for (int rc = dos.find_first(pattern, mask, r); rc == 0; rc = dos.find_next(r))
            out.emplace_back(r.find_name);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(MemoryDosTest, FindGivesDotEntriesFirstThenDirectoryOrder) {
    // Mask 0x17 is read-only, hidden, system and directory together, so nothing in the tree is
    // held back. The entries come in the order SetUp added them, not sorted.
    EXPECT_EQ(names("C:\\DOS\\*.*", 0x17),
              (Names{".", "..", "README.TXT", "HIDDEN.SYS", "SYSDIR", "NOEXT", "BIG.DAT"}));
    // The root has no dot entries.
    EXPECT_EQ(names("C:\\*.*", 0x17), (Names{"DOS", "COMMAND.COM"}));
}

TEST_F(MemoryDosTest, AttributeMaskAdmitsSpecialEntriesOnlyWithAllTheirBits) {
    struct Case {
        uint8_t mask;
        Names expected;
    };
    // SYSDIR carries directory and system, so 0x10 alone leaves it out and 0x14 lets it in.
    // Read-only does not count as special: HIDDEN.SYS is also read-only, yet 0x02 is enough to
    // show it.
    const Case cases[] = {
        {0x00, {"README.TXT", "NOEXT", "BIG.DAT"}},
        {0x02, {"README.TXT", "HIDDEN.SYS", "NOEXT", "BIG.DAT"}},
        {0x10, {".", "..", "README.TXT", "NOEXT", "BIG.DAT"}},
        {0x14, {".", "..", "README.TXT", "SYSDIR", "NOEXT", "BIG.DAT"}},
    };
    // The mask is converted to int for the message because a uint8_t would be printed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(names("C:\\DOS\\*.*", c.mask), c.expected) << "mask " << int(c.mask);
}

TEST_F(MemoryDosTest, WildcardsMatchAsDosDoes) {
    struct Case {
        const char* pattern;
        Names expected;
    };
    // Name and extension are matched separately. A lone * has an empty extension, so it finds only
    // NOEXT, SYSDIR and the dot entries, and *.D does not find BIG.DAT because the extension must
    // match to its end. Case is ignored and forward slashes work as separators.
    const Case cases[] = {
        {"C:\\DOS\\*", {".", "..", "SYSDIR", "NOEXT"}},
        {"C:\\DOS\\*.TXT", {"README.TXT"}},
        {"c:/dos/r?adme.t*", {"README.TXT"}},
        {"C:\\DOS\\readme.txt", {"README.TXT"}},
        {"C:\\DOS\\*.D", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.pattern, 0x17), c.expected) << c.pattern;
}

TEST_F(MemoryDosTest, FindRecordCarriesEntryFieldsAndFailures) {
    dos.add_file("C:\\DOS\\OLD.BAK", 77, attr_archive | attr_read_only, pack_date(1999, 12, 31),
                 pack_time(23, 59, 58));
    FindRecord r;
    ASSERT_EQ(dos.find_first("C:\\DOS\\OLD.BAK", 0x17, r), 0);
    EXPECT_EQ(r.find_attrib, attr_archive | attr_read_only);
    EXPECT_EQ(r.find_date, pack_date(1999, 12, 31));
    EXPECT_EQ(r.find_time, pack_time(23, 59, 58));
    EXPECT_EQ(r.find_size, 77u);
    // The pattern names one file exactly, so the search is used up after its first result.
    EXPECT_NE(dos.find_next(r), 0);
    ASSERT_EQ(dos.find_first("C:\\DOS\\BIG.DAT", 0x17, r), 0);
    EXPECT_EQ(r.find_size, 5'000'000'000ULL);
    // Three separate failures: a missing directory, an existing directory without a match, and a
    // drive that was never added.
    EXPECT_NE(dos.find_first("C:\\NOWHERE\\*.*", 0x17, r), 0);
    EXPECT_NE(dos.find_first("C:\\DOS\\*.XYZ", 0x17, r), 0);
    EXPECT_NE(dos.find_first("D:\\*.*", 0x17, r), 0);
}

TEST_F(MemoryDosTest, RelativePatternsUseTheDrivesCurrentDirectory) {
    ASSERT_EQ(dos.change_directory("\\dos"), 0);
    EXPECT_EQ(names("*.TXT", 0x17), (Names{"README.TXT"}));
    // A drive letter without a backslash is still relative: from C:\DOS, the .. leads to the root,
    // where COMMAND.COM is.
    EXPECT_EQ(names("C:..\\*.COM", 0x17), (Names{"COMMAND.COM"}));
    char buffer[path_max];
    ASSERT_EQ(dos.current_directory(0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\DOS");
    // The .. is resolved and the result upper-cased, while the wildcard part is kept as it is.
    ASSERT_EQ(dos.full_path("sysdir\\..\\*.*", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\DOS\\*.*");
    EXPECT_NE(dos.change_directory("C:\\DOS\\README.TXT"), 0);
    EXPECT_NE(dos.change_directory("C:\\MISSING"), 0);
}

TEST_F(MemoryDosTest, FullPathFailsOnOverflowAndGivesTheStart) {
    char buffer[8];
    // The full result has 10 characters and needs 11 bytes with its terminator. With 8 bytes the
    // call fails but leaves the first 7 characters, terminated; the array of 11 below is the
    // smallest that works.
    EXPECT_NE(dos.full_path("C:\\DOS\\*.*", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\DOS\\");
    char exact[11];
    EXPECT_EQ(dos.full_path("c:\\dos\\*.*", exact, sizeof exact), 0);
    EXPECT_STREQ(exact, "C:\\DOS\\*.*");
    EXPECT_NE(dos.full_path("Q:\\*.*", exact, sizeof exact), 0);
    // The current directory is never cut.
    ASSERT_EQ(dos.change_directory("C:\\DOS"), 0);
    // C:\DOS needs 7 bytes with its terminator, so 6 is one too few. Unlike full_path, this call
    // leaves an empty string, not a shortened path that could name another directory.
    char small[6];
    EXPECT_NE(dos.current_directory(0, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(MemoryDosTest, DrivesHaveTheirOwnCurrentDirectories) {
    dos.add_drive('A', 512, 1000);
    dos.add_dir("A:\\GAMES");
    ASSERT_EQ(dos.change_directory("A:\\GAMES"), 0);
    // Drives count from 1 for A:, so 3 is C:. Changing the directory of A: does not make it the
    // current drive. In current_directory, 0 stands for the current drive.
    EXPECT_EQ(dos.current_drive(), 3);
    char buffer[path_max];
    ASSERT_EQ(dos.current_directory(1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "A:\\GAMES");
    ASSERT_EQ(dos.current_directory(3, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\");
    dos.select_drive(1);
    EXPECT_EQ(dos.current_drive(), 1);
    dos.select_drive(5);  // no drive E:
    EXPECT_EQ(dos.current_drive(), 1);
    EXPECT_NE(dos.current_directory(5, buffer, sizeof buffer), 0);
}

TEST_F(MemoryDosTest, DiskFiguresFollowTheLatestFindFirstOnTheDrive) {
    dos.add_dir("C:\\MNT");
    dos.add_file("C:\\MNT\\STICK.TXT", 1);
    dos.set_disk_figures("C:\\MNT", 32768, 7'000'000'000ULL);
    DiskFigures f;
    // Nothing has been listed yet, so the figures are those given to add_drive.
    ASSERT_EQ(dos.disk_free(0, f), 0);
    EXPECT_EQ(f.cluster_bytes, 2048u);
    FindRecord r;
    ASSERT_EQ(dos.find_first("C:\\MNT\\*.*", 0x17, r), 0);
    ASSERT_EQ(dos.disk_free(3, f), 0);
    EXPECT_EQ(f.cluster_bytes, 32768u);
    EXPECT_EQ(f.free_bytes, 7'000'000'000ULL);
    // A failed find first leaves the figures with the directory last listed.
    EXPECT_NE(dos.find_first("C:\\*.XYZ", 0x17, r), 0);
    ASSERT_EQ(dos.disk_free(0, f), 0);
    EXPECT_EQ(f.cluster_bytes, 32768u);
    ASSERT_EQ(dos.find_first("C:\\DOS\\*.*", 0x17, r), 0);
    ASSERT_EQ(dos.disk_free(0, f), 0);
    EXPECT_EQ(f.cluster_bytes, 2048u);
    EXPECT_NE(dos.disk_free(4, f), 0);
}

TEST_F(MemoryDosTest, DeleteRefusesReadOnlyFilesAndDirectoriesAndLogsTheRest) {
    EXPECT_NE(dos.delete_file("C:\\DOS\\HIDDEN.SYS"), 0);
    EXPECT_NE(dos.delete_file("C:\\DOS\\SYSDIR"), 0);
    EXPECT_NE(dos.delete_file("C:\\DOS\\GONE.TXT"), 0);
    EXPECT_EQ(dos.delete_file("c:\\dos\\readme.txt"), 0);
    EXPECT_FALSE(dos.exists("C:\\DOS\\README.TXT"));
    EXPECT_TRUE(dos.exists("C:\\DOS\\HIDDEN.SYS"));
    // Only the successful deletion is logged, with the path as the caller typed it.
    EXPECT_EQ(dos.deleted, (Names{"c:\\dos\\readme.txt"}));
}

TEST_F(MemoryDosTest, AttributesSetAndGetKeepTheKindOfEntry) {
    uint16_t a = 0;
    ASSERT_EQ(dos.get_attributes("C:\\DOS\\README.TXT", a), 0);
    EXPECT_EQ(a, attr_archive);
    ASSERT_EQ(dos.set_attributes("C:\\DOS\\README.TXT", attr_archive | attr_read_only), 0);
    EXPECT_EQ(dos.attr_of("C:\\DOS\\README.TXT"), attr_archive | attr_read_only);
    EXPECT_NE(dos.delete_file("C:\\DOS\\README.TXT"), 0);
    ASSERT_EQ(dos.set_attributes("C:\\DOS\\SYSDIR", 0), 0);
    // Writing 0 clears the system bit but not the directory bit, so a directory cannot be turned
    // into a file this way.
    EXPECT_EQ(dos.attr_of("C:\\DOS\\SYSDIR"), attr_directory);
    EXPECT_NE(dos.get_attributes("C:\\DOS\\NONE", a), 0);
}

TEST_F(MemoryDosTest, TextFilesReadWithLfAndWriteWithCrLf) {
    dos.set_text("C:\\VELK9CFG.SAV", "7 14 15\r\n1 0 1\r\n");
    EXPECT_EQ(dos.file_length("c:\\velk9cfg.sav"), 16u);
    char buffer[64];
    // The 16 stored bytes become 14 because both carriage returns are dropped. file_length above
    // counts the stored bytes.
    EXPECT_EQ(dos.read_text_file("C:\\VELK9CFG.SAV", buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, "7 14 15\n1 0 1\n");
    char tiny[5];
    // One byte is kept for the terminator, so 5 bytes hold 4 characters. A text that does not fit
    // is cut, and the count returned is that of the characters delivered.
    EXPECT_EQ(dos.read_text_file("C:\\VELK9CFG.SAV", tiny, sizeof tiny), 4);
    EXPECT_STREQ(tiny, "7 14");
    EXPECT_EQ(dos.read_text_file("C:\\NONE.SAV", buffer, sizeof buffer), -1);
    EXPECT_EQ(dos.file_length("C:\\NONE.SAV"), 0u);

    const TextHandle h = dos.open_text_write("out.lst");
    ASSERT_GE(h, 0);
    dos.write_text(h, "one\ntwo\n");
    EXPECT_FALSE(dos.exists("C:\\OUT.LST"));  // nothing appears before the close
    EXPECT_EQ(dos.close_text(h), 0);
    EXPECT_EQ(dos.text_of("C:\\OUT.LST"), "one\r\ntwo\r\n");
    EXPECT_EQ(dos.file_length("C:\\OUT.LST"), 10u);
}

TEST_F(MemoryDosTest, WritingRefusesReadOnlyDirectoriesAndMissingDirectories) {
    // Refusal comes at opening, as a negative handle: for a read-only file, a directory, a missing
    // parent and a base name over 8 characters.
    EXPECT_LT(dos.open_text_write("C:\\DOS\\HIDDEN.SYS"), 0);
    EXPECT_LT(dos.open_text_write("C:\\DOS"), 0);
    EXPECT_LT(dos.open_text_write("C:\\NONE\\OUT.LST"), 0);
    EXPECT_LT(dos.open_text_write("C:\\TOOLONGNAME.LST"), 0);
}

TEST_F(MemoryDosTest, PrnInAnyCaseGoesToThePrinter) {
    for (const char* name : {"prn", "PRN", "Prn"}) {
        const TextHandle h = dos.open_text_write(name);
        ASSERT_GE(h, 0);
        dos.write_text(h, "x\n");
        EXPECT_EQ(dos.close_text(h), 0);
    }
    // Output from successive handles is appended, so each of the three spellings adds its own
    // line.
    EXPECT_EQ(dos.printer, "x\r\nx\r\nx\r\n");
    EXPECT_FALSE(dos.exists("C:\\PRN"));
}

TEST_F(MemoryDosTest, StdoutTurnsLineEndsIntoCrLf) {
    dos.write_stdout("No files found.\n");
    EXPECT_EQ(console.output, "No files found.\r\n");
}

TEST_F(MemoryDosTest, CdChangesThatDrivesDirectoryAndReportsFailures) {
    dos.add_drive('A', 512, 1000);
    dos.add_dir("A:\\GAMES");
    dos.run_command("cd C:\\DOS\\SYSDIR");
    dos.run_command("cd A:\\games");
    dos.run_command("cd C:\\NOWHERE");
    dos.run_command("cd A:");
    // Applies to C:, still the current drive, and moves it from SYSDIR up to DOS. The failed cd
    // before it left that directory unchanged.
    dos.run_command("CD ..");
    EXPECT_EQ(console.output, "Invalid directory\r\nA:\\GAMES\r\n");
    char buffer[path_max];
    ASSERT_EQ(dos.current_directory(3, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\DOS");
    EXPECT_EQ(dos.current_drive(), 3);
    EXPECT_EQ(dos.commands,
              (Names{"cd C:\\DOS\\SYSDIR", "cd A:\\games", "cd C:\\NOWHERE", "cd A:", "CD .."}));
    // cd is handled internally and does not release the console, whereas each command passed to
    // the hook releases it once.
    EXPECT_EQ(console.released, 0);
}

TEST_F(MemoryDosTest, OtherCommandsAreRecordedAndGoToTheHook) {
    std::vector<std::string> seen;
    dos.on_command = [&](const std::string& line) {
        seen.push_back(line);
        // The hook can change the drive while a command runs, as a real program would. Its second
        // call finds NOEXT already gone, and that result is ignored.
        dos.delete_file("C:\\DOS\\NOEXT");
    };
    dos.run_command("velkuser.bat");
    dos.run_command("list C:\\DOS\\README.TXT");
    EXPECT_EQ(seen, (Names{"velkuser.bat", "list C:\\DOS\\README.TXT"}));
    EXPECT_EQ(dos.commands, seen);
    EXPECT_EQ(console.released, 2);
    EXPECT_FALSE(dos.exists("C:\\DOS\\NOEXT"));
}

TEST_F(MemoryDosTest, FixedDateIsSettable) {
    EXPECT_EQ(dos.get_date().year, 1993);
    EXPECT_EQ(dos.get_date().month, 1);
    EXPECT_EQ(dos.get_date().day, 15);
    dos.date = DosDate{29, 2, 2024};
    EXPECT_EQ(dos.get_date().day, 29);
}

TEST_F(MemoryDosTest, SetUpRefusesBadNamesAndMissingParents) {
    EXPECT_THROW(dos.add_file("C:\\DOS\\LONGFILENAME.TXT", 1), std::invalid_argument);
    EXPECT_THROW(dos.add_file("C:\\DOS\\A.TEXT", 1), std::invalid_argument);
    EXPECT_THROW(dos.add_file("C:\\NONE\\A.TXT", 1), std::invalid_argument);
    // Refused as a duplicate: names are compared without regard to case, and SetUp already added
    // README.TXT.
    EXPECT_THROW(dos.add_file("C:\\DOS\\readme.txt", 1), std::invalid_argument);
    EXPECT_THROW(dos.add_file("D:\\A.TXT", 1), std::invalid_argument);
}

}  // namespace
}  // namespace velk
