// The DOS kernel over in-memory drives: each call reaches the drive its path names, in the
// form that drive takes; find next follows its own search to its drive; every drive but the
// host keeps its current directory in the kernel; the interpreter's cd and viewers on such a
// drive; absent drives fail.
#include "platform/dos_kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/memory_drive.h"
#include "platform/memory/memory_video.h"

namespace velk {
namespace {

using Names = std::vector<std::string>;

struct DosKernelTest : ::testing::Test {
    MemoryConsole console;
    MemoryDos memory{console};
    MemoryDrive c{memory, 'C', true};
    MemoryDrive a{memory, 'A'};
    MemoryKernelHost host{memory};
    DosKernel dos{console, host};

    void SetUp() override {
        memory.add_drive('C', 4096, 1'000'000);
        memory.add_drive('A', 512, 700'000);
        memory.add_dir("C:\\DOS");
        memory.add_file("C:\\DOS\\EDIT.COM", 100);
        memory.add_dir("A:\\GAMES");
        memory.add_dir("A:\\GAMES\\DOOM");
        memory.add_file("A:\\GAMES\\DOOM\\DOOM.EXE", 700);
        memory.add_file("A:\\GAMES\\TETRIS.EXE", 300);
        memory.add_file("A:\\GAMES\\README.TXT", 20);
        memory.set_text("A:\\README.TXT", "on the floppy\r\n");
        memory.set_current("C:\\DOS");
        dos.attach('C', c);
        dos.attach('a', a);
    }

    Names names(const char* pattern) {
        Names out;
        FindRecord r;
        for (int rc = dos.find_first(pattern, 0x10, r); rc == 0; rc = dos.find_next(r))
            out.emplace_back(r.find_name);
        return out;
    }

    std::string cwd(int drive) {
        char buffer[path_max];
        return dos.current_directory(drive, buffer, sizeof buffer) == 0 ? buffer : "(fails)";
    }
};

TEST_F(DosKernelTest, CallsReachTheDriveThePathNamesInThatDrivesForm) {
    struct Case {
        const char* path;
        Names on_c;  // what the host drive gets: the path as typed
        Names on_a;  // what another drive gets: absolute, dots applied but in the last part
    };
    const Case cases[] = {
        {"A:\\GAMES\\*.EXE", {}, {"\\GAMES\\*.EXE"}},
        {"a:/games/doom/../*.exe", {}, {"\\games\\*.exe"}},
        {"A:*.*", {}, {"\\*.*"}},
        {"A:\\GAMES\\..", {}, {"\\GAMES\\.."}},
        {"A:\\..\\..\\GAMES\\.\\*.*", {}, {"\\GAMES\\*.*"}},
        {"*.COM", {"*.COM"}, {}},
        {"C:\\DOS\\..\\*.*", {"C:\\DOS\\..\\*.*"}, {}},
    };
    for (const Case& k : cases) {
        c.paths.clear();
        a.paths.clear();
        FindRecord r;
        dos.find_first(k.path, 0x10, r);
        EXPECT_EQ(c.paths, k.on_c) << k.path;
        EXPECT_EQ(a.paths, k.on_a) << k.path;
    }
}

TEST_F(DosKernelTest, EntryInformationComesFromTheNamedDrive) {
    dos.change_directory("A:\\GAMES");
    EntryInfo info;
    a.paths.clear();
    EXPECT_EQ(dos.entry_info("A:TETRIS.EXE", info), 0);
    EXPECT_EQ(a.paths, (Names{"\\GAMES\\TETRIS.EXE"}));
    EXPECT_GT(info.count, 0u);
    c.paths.clear();
    dos.entry_info("C:\\DOS\\EDIT.COM", info);
    EXPECT_EQ(c.paths, (Names{"C:\\DOS\\EDIT.COM"}));
    EXPECT_NE(dos.entry_info("B:\\X", info), 0);
    EXPECT_EQ(info.count, 0u);
}

TEST_F(DosKernelTest, FindNextFollowsItsOwnSearchToItsDrive) {
    FindRecord on_a;
    ASSERT_EQ(dos.find_first("A:\\GAMES\\*.*", 0x10, on_a), 0);
    EXPECT_STREQ(on_a.find_name, ".");
    FindRecord on_c;
    ASSERT_EQ(dos.find_first("C:\\DOS\\*.COM", 0x10, on_c), 0);
    EXPECT_STREQ(on_c.find_name, "EDIT.COM");
    Names rest;
    while (dos.find_next(on_a) == 0) rest.emplace_back(on_a.find_name);
    EXPECT_EQ(rest, (Names{"..", "DOOM", "TETRIS.EXE", "README.TXT"}));
    EXPECT_NE(dos.find_next(on_c), 0);
    // A record that no search filled names no drive.
    FindRecord blank;
    EXPECT_EQ(dos.find_next(blank), 18);
}

TEST_F(DosKernelTest, EachDriveKeepsItsCurrentDirectory) {
    EXPECT_EQ(cwd(1), "A:\\");
    EXPECT_EQ(dos.change_directory("A:\\games\\doom"), 0);
    EXPECT_EQ(dos.current_drive(), 3);  // changing A:'s directory does not select A:
    EXPECT_EQ(cwd(1), "A:\\GAMES\\DOOM");
    EXPECT_EQ(cwd(0), "C:\\DOS");
    // A path on A: without a leading separator starts from A:'s current directory.
    EXPECT_EQ(names("A:*.EXE"), (Names{"DOOM.EXE"}));
    EXPECT_EQ(names("A:..\\*.EXE"), (Names{"TETRIS.EXE"}));
    EXPECT_EQ(dos.change_directory("A:.."), 0);
    EXPECT_EQ(cwd(1), "A:\\GAMES");
    EXPECT_NE(dos.change_directory("A:\\NOWHERE"), 0);
    EXPECT_NE(dos.change_directory("A:\\GAMES\\TETRIS.EXE"), 0);
    EXPECT_EQ(cwd(1), "A:\\GAMES");
    // Selecting A: makes paths without a drive A:'s.
    dos.select_drive(1);
    EXPECT_EQ(dos.current_drive(), 1);
    EXPECT_EQ(names("*.TXT"), (Names{"README.TXT"}));
    EXPECT_EQ(cwd(0), "A:\\GAMES");
    // An absent drive cannot be selected.
    dos.select_drive(2);
    EXPECT_EQ(dos.current_drive(), 1);
}

TEST_F(DosKernelTest, FullPathOfADrivesPatternIsAbsoluteAndUpperCase) {
    dos.change_directory("A:\\GAMES");
    char buffer[path_max];
    ASSERT_EQ(dos.full_path("a:doom\\*.exe", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "A:\\GAMES\\DOOM\\*.EXE");
    // On overflow the call fails and the buffer holds the start, for display only.
    char small[8];
    EXPECT_NE(dos.full_path("A:\\GAMES\\DOOM\\*.*", small, sizeof small), 0);
    EXPECT_STREQ(small, "A:\\GAME");
}

TEST_F(DosKernelTest, AbsentDrivesFailEveryCall) {
    FindRecord r;
    uint16_t attributes = 0;
    DiskFigures figures;
    char buffer[path_max];
    EXPECT_NE(dos.find_first("B:\\*.*", 0x10, r), 0);
    EXPECT_NE(dos.get_attributes("B:\\X", attributes), 0);
    EXPECT_NE(dos.delete_file("Q:\\X"), 0);
    EXPECT_NE(dos.disk_free(2, figures), 0);
    EXPECT_NE(dos.current_directory(2, buffer, sizeof buffer), 0);
    EXPECT_NE(dos.change_directory("B:\\"), 0);
    EXPECT_LT(dos.open_text_write("B:\\LIST.TXT"), 0);
    EXPECT_EQ(dos.file_length("B:\\X"), 0u);
}

TEST_F(DosKernelTest, DiskFiguresAndFilesAreTheNamedDrives) {
    DiskFigures figures;
    ASSERT_EQ(dos.disk_free(1, figures), 0);
    EXPECT_EQ(figures.cluster_bytes, 512u);
    ASSERT_EQ(dos.disk_free(0, figures), 0);
    EXPECT_EQ(figures.cluster_bytes, 4096u);
    char text[64];
    EXPECT_EQ(dos.read_text_file("A:\\README.TXT", text, sizeof text), 14);
    EXPECT_STREQ(text, "on the floppy\n");
    EXPECT_EQ(dos.delete_file("A:\\GAMES\\TETRIS.EXE"), 0);
    EXPECT_FALSE(memory.exists("A:\\GAMES\\TETRIS.EXE"));

    const TextHandle list = dos.open_text_write("A:\\LIST.TXT");
    ASSERT_GE(list, 0);
    const TextHandle printer = dos.open_text_write("PRN");
    ASSERT_GE(printer, 0);
    dos.write_text(list, "one\n");
    dos.write_text(printer, "two\n");
    EXPECT_EQ(dos.close_text(list), 0);
    EXPECT_EQ(dos.close_text(printer), 0);
    EXPECT_NE(dos.close_text(list), 0);  // a handle closes once
    EXPECT_EQ(memory.text_of("A:\\LIST.TXT"), "one\r\n");
    EXPECT_EQ(memory.printer, "two\r\n");
}

TEST_F(DosKernelTest, InterpreterMovesAndPrintsADrivesDirectory) {
    // Blanks around the command and its path do not count.
    EXPECT_EQ(dos.run_command("  cd   A:\\GAMES  "), 0);
    EXPECT_EQ(cwd(1), "A:\\GAMES");
    EXPECT_EQ(dos.run_command("cd A:\\GAMES\\DOOM"), 0);
    EXPECT_EQ(cwd(1), "A:\\GAMES\\DOOM");
    EXPECT_EQ(dos.run_command("CD a:"), 0);
    EXPECT_EQ(dos.run_command("cd A:\\NOWHERE"), 3);  // path not found
    EXPECT_EQ(dos.run_command("cd B:"), 15);          // invalid drive
    EXPECT_EQ(console.output,
              "A:\\GAMES\\DOOM\r\nInvalid directory\r\nInvalid drive specification\r\n");
    // None of those reached the host's interpreter; cd on C: and everything else does.
    EXPECT_TRUE(memory.commands.empty());
    EXPECT_EQ(dos.run_command("cd \\"), 0);
    EXPECT_EQ(dos.run_command("velkuser.bat"), 0);
    EXPECT_EQ(memory.commands, (Names{"cd \\", "velkuser.bat"}));
    EXPECT_EQ(cwd(0), "C:\\");
}

TEST_F(DosKernelTest, ViewerOnADrivesFileSeesACopyOfIt) {
    EXPECT_EQ(dos.run_command("list A:\\README.TXT"), 0);
    ASSERT_EQ(host.viewed.size(), 1u);
    EXPECT_EQ(host.viewed[0].program, "list");
    EXPECT_EQ(host.viewed[0].name, "README.TXT");
    EXPECT_EQ(host.viewed[0].bytes, "on the floppy\r\n");
    EXPECT_TRUE(memory.commands.empty());
    // A missing file is told on the console; a file on the host goes to the host's viewer.
    EXPECT_EQ(dos.run_command("oclo A:\\MISSING.TXT"), 2);
    EXPECT_EQ(console.output, "File not found\r\n");
    dos.run_command("list C:\\DOS\\EDIT.COM");
    EXPECT_EQ(memory.commands, (Names{"list C:\\DOS\\EDIT.COM"}));
}

}  // namespace
}  // namespace velk
