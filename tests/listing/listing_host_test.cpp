// The listing on a real disk: the bytes of a typed name's file, a write that fails part way
// (leaving the old file and no temporary behind), the printer as lpr found on PATH, and the
// user command with a real velkuser.bat run by the interpreter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "listing/listing_fixture.h"
#include "platform/host/host_dos.h"

namespace velk::testing {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_bytes(const fs::path& path, const std::string& text, fs::perms perms) {
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory that is the working directory (drive C:'s current directory) during the
// test, and a program over the in-memory screen and the host's DOS.
class ListingOnDisk : public ::testing::Test {
protected:
    ListingOnDisk() {
        char pattern[] = "/tmp/velk-listing-XXXXXX";
        dir = mkdtemp(pattern);
        old_dir = fs::current_path();
        fs::current_path(dir);
        const char* path = std::getenv("PATH");
        old_path = path == nullptr ? "" : path;
        set_listed_directory(p);
        add_file(p, "README  ", "TXT", 1234, "09:30a", "01-15-93");
        add_dir(p, "UTIL", "02:05p", "03-02-93");
    }
    ~ListingOnDisk() override {
        setenv("PATH", old_path.c_str(), 1);
        fs::current_path(old_dir);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void type_name(const std::string& name) { video.memory_console.lines.push_back(name); }

    // A directory holding a stand-in lpr that copies what it is given to `printout`,
    // and a PATH of that directory alone.
    fs::path use_stand_in_lpr() {
        const fs::path bin = dir / "bin";
        fs::create_directory(bin);
        write_bytes(bin / "lpr",
                    "#!/bin/sh\nexec /bin/cat > '" + (dir / "printout").string() + "'\n",
                    fs::perms::owner_all);
        setenv("PATH", bin.c_str(), 1);
        return dir / "printout";
    }

    const std::string expected =
        header_1993 +
        "    README   TXT        1234      2048       814  60.3   09:30a   01-15-93\r\n"
        "    UTIL           ...dir...      2048      2048  0.0    02:05p   03-02-93\r\n"
        "\r\n" +
        summary_lines;

    fs::path dir;
    fs::path old_dir;
    std::string old_path;
    MemoryVideo video;
    HostDos dos{video.console()};
    Program p{video, dos};
};

TEST_F(ListingOnDisk, TypedNameHoldsExactlyTheListing) {
    type_name("list.txt");
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(read_bytes(dir / "list.txt"), expected);
    // Written again over the same name: replaced, not appended to.
    type_name("LIST.TXT");
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(read_bytes(dir / "list.txt"), expected);
}

// A write that stops part way (here at a file size limit, as on a full disk) puts nothing in
// place: an old file of that name keeps its text and no temporary file stays behind.
TEST_F(ListingOnDisk, AFailedWriteLeavesTheOldFileAsItWas) {
    write_bytes(dir / "old.lst", "old listing\r\n", fs::perms::owner_read | fs::perms::owner_write);
    add_numbered_files(p, 200);  // some 16 kB of listing
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
        // Each failure is told in a box, which a key closes.
        video.keys = {1, 1};
        type_name("old.lst");
        write_listing(p, ListingPurpose::print);
        type_name("new.lst");
        write_listing(p, ListingPurpose::print);
        _exit(video.keys.empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_bytes(dir / "old.lst"), "old listing\r\n");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"old.lst"});
}

// Only a regular file is ever replaced: a name for a directory, a FIFO or a symbolic link
// (even one to a regular file) writes nothing anywhere.
TEST_F(ListingOnDisk, NamesOfAnythingButARegularFileWriteNothing) {
    fs::create_directory(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    write_bytes(dir / "target.txt", "target\n", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("target.txt", dir / "link.lst");
    fs::create_symlink("nowhere.txt", dir / "dangling.lst");
    const std::vector<std::string> before = names_in(dir);
    for (const char* name : {"sub", "pipe", "link.lst", "dangling.lst", "nowhere/x.lst", ""}) {
        SCOPED_TRACE(name);
        type_name(name);
        video.keys = {1};
        write_listing(p, ListingPurpose::print);
        // Told in a box closed by the key; an empty name asks for nothing.
        EXPECT_EQ(video.keys.empty(), name[0] != '\0');
        EXPECT_EQ(names_in(dir), before);
        EXPECT_TRUE(fs::is_empty(dir / "sub"));
        EXPECT_EQ(read_bytes(dir / "target.txt"), "target\n");
        EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
    }
}

TEST_F(ListingOnDisk, PrnGoesToLprOnThePath) {
    const fs::path printout = use_stand_in_lpr();
    type_name("Prn");
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(read_bytes(printout), expected + "\f");
    EXPECT_FALSE(fs::exists(dir / "Prn"));
    EXPECT_FALSE(fs::exists(dir / "prn"));
}

// An lpr that takes the listing and then fails: told in the box, as a printing that failed.
TEST_F(ListingOnDisk, AnLprThatFailsIsTold) {
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    write_bytes(bin / "lpr", "#!/bin/sh\ncat > /dev/null\nexit 1\n", fs::perms::owner_all);
    setenv("PATH", bin.c_str(), 1);
    type_name("prn");
    video.keys = {1};
    write_listing(p, ListingPurpose::print);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(video.row_text(11).substr(7, 33), "The listing could not be printed:");
    EXPECT_EQ(video.row_text(12).substr(7, 4), "prn ");
    EXPECT_NE(video.row_text(13).substr(7, 60).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(p.listing.print_to_printer, 0);
}

TEST_F(ListingOnDisk, WithoutLprNothingIsPrinted) {
    const fs::path empty = dir / "empty";
    fs::create_directory(empty);
    setenv("PATH", empty.c_str(), 1);
    type_name("prn");
    video.keys = {1};
    write_listing(p, ListingPurpose::print);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(video.row_text(11).substr(7, 33), "The listing could not be printed:");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"empty"});
    EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_EQ(p.listing.print_to_printer, 0);
}

TEST_F(ListingOnDisk, VelkuserBatSeesTheListingThenItIsGone) {
    write_bytes(dir / "velkuser.bat", "cp velkuser.fil seen.txt\n",
                fs::perms::owner_read | fs::perms::owner_write);
    write_listing(p, ListingPurpose::user_command);
    EXPECT_EQ(read_bytes(dir / "seen.txt"), expected);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"seen.txt", "velkuser.bat"}));
}

TEST_F(ListingOnDisk, WithoutVelkuserBatTheListingIsStillDeleted) {
    write_listing(p, ListingPurpose::user_command);
    EXPECT_EQ(video.memory_console.output, "Bad command or file name\r\n");
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace velk::testing
