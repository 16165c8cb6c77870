// FAT drives end to end: a floppy image made with mkfs.fat and filled with mcopy, defined as
// A: in an mtools configuration file of the test's own, listed by `velk A:` in tmux with the
// disk's own cluster size, slack and efficiency; Del and Esc with Y delete on the image, which
// fsck.fat then finds clean and mdir shows without the file. A defined drive that cannot be
// used, named on the command line, refuses the start with its reason and exit code 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_harness.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary directory holding the image, the two source files and the
// mtools configuration, so tests share no state. The image is filled by passing its path to mtools
// directly; the configuration file is there for the program under test, and a test may replace it
// before starting the program.
struct DrivesEndToEnd : ::testing::Test {
    fs::path dir;
    fs::path image;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vdXXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, so the directory's real
        // name is in pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        image = dir / "floppy.img";
        std::ofstream(dir / "hello.txt") << "hello world\n";  // 12 bytes
        std::ofstream data(dir / "data.bin", std::ios::binary);
        for (int i = 0; i < 5000; ++i) data.put(static_cast<char>(i * 7));
        // The stream would otherwise stay open until SetUp returns, and mcopy could copy a file
        // whose last bytes were still buffered. The one-line writes of hello.txt and the
        // configuration close at the end of their statement.
        data.close();
        // A 1,440 KiB floppy with 1,024-byte clusters: neither a sector nor a host block.
        ASSERT_EQ(run("mkfs.fat -C -s 2 '" + image.string() + "' 1440 >/dev/null"), 0);
        ASSERT_EQ(run(mtools("mcopy -i '" + image.string() + "' '" + (dir / "hello.txt").string() +
                             "' '" + (dir / "data.bin").string() + "' ::/")),
                  0);
        ASSERT_EQ(run(mtools("mmd -i '" + image.string() + "' ::/GAMES")), 0);
        define("drive a: file=\"" + image.string() + "\"\n");
    }
    // Runs even when an assertion in SetUp failed; the error_code overload keeps a failed removal
    // from throwing.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Opening truncates, so a second call replaces the earlier definitions instead of adding to
    // them.
    void define(const std::string& text) { std::ofstream(dir / "mtoolsrc") << text; }

    // std::system returns a wait status, not an exit code. A command ended by a signal gives -1,
    // which no comparison with 0 accepts.
    static int run(const std::string& line) {
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The prefix is a shell assignment, so the result has to go through run() or output(), which
    // both use a shell.
    static std::string mtools(const std::string& line) { return "MTOOLS_SKIP_CHECK=1 " + line; }
    // What a command line prints on its standard output, and its exit code.
    static std::string output(const std::string& line, int* code = nullptr) {
        std::string out;
        FILE* pipe = popen(line.c_str(), "r");
        // code is left untouched here, so a caller that checks it should start it at a failing
        // value such as -1.
        if (pipe == nullptr) return out;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        const int status = pclose(pipe);
        if (code != nullptr) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

    // The program's environment: this test's mtools file, and a home without one.
    std::vector<std::pair<std::string, std::string>> environment() const {
        // The configuration's name has no leading dot, so it is found through MTOOLSRC and not as
        // the home directory's .mtoolsrc.
        return {{"MTOOLSRC", (dir / "mtoolsrc").string()}, {"HOME", dir.string()}};
    }
    TmuxSession::Options velk(const std::string& argument) const {
        TmuxSession::Options o;
        o.program = built_program("velk");
        o.args = {argument};
        o.directory = dir.string();
        o.env = environment();
        return o;
    }
};

TEST_F(DrivesEndToEnd, AFloppyImageShowsTheDisksOwnFigures) {
    TmuxSession s(velk("A:"));
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    const Screen screen = s.capture();
    EXPECT_EQ(screen.row_cp437(0).substr(0, 16), "VELK 9.1 A:\\*.* ");
    // Rows follow the order in which the entries were put on the image, not the alphabet: HELLO,
    // DATA, then GAMES. The root has no ".." entry, so the first file stands in row 2.
    EXPECT_EQ(screen.row_cp437(2).substr(0, 23), "HELLO    TXT         12");
    EXPECT_EQ(screen.row_cp437(3).substr(0, 23), "DATA     BIN       5000");
    EXPECT_EQ(screen.row_cp437(4).substr(0, 23), "GAMES         ...dir...");
    // HELLO takes 1 cluster, DATA 5 and GAMES 1: 7 x 1,024 = 7,168 bytes. The dead bytes are 1,012
    // + 120 for the files plus the directory's whole 1,024, which makes 2,156. Efficiency is 5,012
    // / 7,168 = 69.9%, shown cut to 69.
    EXPECT_EQ(screen.row_cp437(22),
              "           Space used: 7,168 bytes [2,156 bytes dead]  Efficiency 69%           ");
    EXPECT_EQ(screen.row_cp437(23),
              "           Minimum file space: 1,024 bytes      1,454,080 bytes free.           ");
    // The free figure is the FAT's, as fsck.fat counts it: 1,420 free clusters of 1,024 bytes.
    const std::string fsck = output("fsck.fat -n '" + image.string() + "'");
    // fsck.fat counts the directory GAMES among its 3 files. 1,427 - 7 leaves 1,420 clusters, and
    // 1,420 x 1,024 = 1,454,080.
    EXPECT_NE(fsck.find("3 files, 7/1427 clusters"), std::string::npos) << fsck;

    // Size, waste and efficiency per file, in whole clusters of the disk.
    s.press("x");
    ASSERT_TRUE(s.wait_for_text("SIZE/WASTE/EFF")) << s.last().dump();
    // The heading may be drawn before the rows, so the row itself is polled. 12 of 1,024 bytes is
    // 1.2% and 5,000 of 5,120 is 97.7%.
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_cp437(2).substr(0, 39) == "HELLO    TXT         12      1012   1.2";
    })) << s.last().dump();
    EXPECT_EQ(s.capture().row_cp437(3).substr(0, 39), "DATA     BIN       5000       120  97.7");
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_exit().has_value());
}

TEST_F(DrivesEndToEnd, TheIKeyShowsWhatTheDiskStores) {
    TmuxSession s(velk("A:"));
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    s.press("Right");  // the highlight on HELLO.TXT
    // The first Right puts the highlight on the first entry. Waiting for the row's attributes to
    // change makes sure the next key acts on that entry.
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_attrs(2).substr(0, 2) == "70";
    })) << s.last().dump();
    s.press("i");
    ASSERT_TRUE(s.wait_for_text("Press any key to continue")) << s.last().dump();
    const Screen box = s.capture();
    EXPECT_EQ(box.row_cp437(5).substr(5, 40), "\xB3 Short name   HELLO.TXT                ");
    EXPECT_EQ(box.row_cp437(6).substr(5, 40), "\xB3 Attributes   ---A                     ");
    // FAT numbers its data clusters from 2, and HELLO.TXT was the first file copied to the empty
    // image.
    EXPECT_EQ(box.row_cp437(7).substr(5, 40), "\xB3 Clusters     1 from cluster 2         ");
    EXPECT_EQ(box.row_cp437(8).substr(5, 50),
              "\xB3 Space        1,024 bytes in clusters of 1,024   ");
    s.press("Escape");
    // The first Escape only closes the box. Waiting for it to vanish keeps that key apart from the
    // second one, which ends the program.
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_cp437(5).find("Short name") == std::string::npos;
    })) << s.last().dump();
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_exit().has_value());
}

TEST_F(DrivesEndToEnd, EnterMovesThroughTheDrivesDirectories) {
    std::ofstream(dir / "inside.txt") << "inside\n";
    ASSERT_EQ(run(mtools("mcopy -i '" + image.string() + "' '" + (dir / "inside.txt").string() +
                         "' ::/GAMES/")),
              0);
    TmuxSession s(velk("A:"));
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    for (int i = 0; i < 3; ++i) s.press("Right");  // the highlight on GAMES
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_attrs(4).substr(0, 2) == "70";
    })) << s.last().dump();
    s.press("Enter");
    ASSERT_TRUE(s.wait_for_text("VELK 9.1 A:\\GAMES\\*.*")) << s.last().dump();
    // Below the root the list begins with "..", so the first file stands in row 3, one lower than
    // in the root.
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_cp437(3).substr(0, 23) == "INSIDE   TXT          7";
    })) << s.last().dump();
    // ".." goes back to the root.
    s.press("Right");
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_attrs(2).substr(0, 2) == "70";
    })) << s.last().dump();
    s.press("Enter");
    // This text is not part of the title with GAMES in it, so the old screen cannot satisfy the
    // wait.
    ASSERT_TRUE(s.wait_for_text("VELK 9.1 A:\\*.*")) << s.last().dump();
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(DrivesEndToEnd, DelWithYDeletesOnTheImage) {
    TmuxSession s(velk("A:"));
    ASSERT_TRUE(s.wait_for_text(" free.")) << s.last().dump();
    s.press("Right");  // the highlight on HELLO.TXT
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_attrs(2).substr(0, 2) == "70";
    })) << s.last().dump();
    // DC is tmux's name for the Delete key. It only marks the file; the image is changed after the
    // answer to the question.
    s.press("DC");
    ASSERT_TRUE(s.wait_until([](const Screen& now) {
        return now.row_attrs(2).substr(0, 2) == "01";
    })) << s.last().dump();
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_text("Remove file(s) marked for deletion? y/n")) << s.last().dump();
    s.press("y");
    // The image is examined only once the program has ended, so its writes are complete.
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);

    int code = -1;
    const std::string fsck = output("fsck.fat -n '" + image.string() + "'", &code);
    EXPECT_EQ(code, 0) << fsck;
    // One entry and one cluster fewer than the 3 files and 7 clusters of the untouched image.
    EXPECT_NE(fsck.find("2 files, 6/1427 clusters"), std::string::npos) << fsck;
    const std::string listed = output(mtools("mdir -a -b -i '" + image.string() + "' ::/"));
    EXPECT_EQ(listed.find("HELLO"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("hello"), std::string::npos) << listed;
    // Without this check an empty listing from a failed mdir would pass the two searches above.
    // Those look for both cases because the name may be listed in either.
    EXPECT_NE(listed.find("data.bin"), std::string::npos) << listed;
}

TEST_F(DrivesEndToEnd, ADefinedDriveThatCannotBeUsedRefusesTheStart) {
    std::ofstream(dir / "notfat.img") << std::string(4096, 'x');
    // Replaces the definition SetUp wrote, so A: now names an image that does not exist. D: names
    // the good image, and only its partition number is out of range.
    define("drive a: file=\"" + (dir / "missing.img").string() + "\"\n" + "drive b: file=\"" +
           (dir / "notfat.img").string() + "\"\n" + "drive d: file=\"" + image.string() +
           "\" partition=5\n");
    struct Case {
        const char* argument;
        std::string expected;
    };
    const Case cases[] = {
        {"A:", "velk: A: (" + (dir / "missing.img").string() + "): no such file\n"},
        {"a:\\GAMES\\*.EXE", "velk: A: (" + (dir / "missing.img").string() + "): no such file\n"},
        {"B:", "velk: B: (" + (dir / "notfat.img").string() +
                   "): not a FAT file system: bad boot sector\n"},
        {"D:", "velk: D: (" + image.string() + "): partition= is not a primary partition 1 to 4\n"},
    };
    const std::string program = built_program("velk");
    for (const Case& c : cases) {
        int code = -1;
        // The order of the redirections matters: standard error is sent to the pipe first, then
        // standard output is discarded. The other way round both would be lost and err would be
        // empty.
        const std::string err =
            output("cd '" + dir.string() + "' && MTOOLSRC='" + (dir / "mtoolsrc").string() +
                       "' HOME='" + dir.string() + "' '" + program + "' '" + c.argument +
                       "' 2>&1 >/dev/null </dev/null",
                   &code);
        EXPECT_EQ(err, c.expected) << c.argument;
        EXPECT_EQ(code, 1) << c.argument;
    }
}

}  // namespace
}  // namespace velk::test
