// Text files on real directories: reading with CR LF, the length of a file, the safe write
// (a new file beside the target, put in place only when complete, never over anything but a
// regular file), the printer through a stand-in lpr, and the standard streams.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

class HostText : public HostDirTest {
protected:
    void SetUp() override {
        HostDirTest::SetUp();
        old_umask_ = umask(022);
    }
    void TearDown() override {
        umask(old_umask_);
        HostDirTest::TearDown();
    }
    // Writes `text` to `name` through the seam; the close's result.
    int write_whole(const std::string& name, const std::string& text) {
        const TextHandle h = dos.open_text_write(name.c_str());
        if (h < 0) return -1;
        dos.write_text(h, text.c_str());
        return dos.close_text(h);
    }

private:
    mode_t old_umask_ = 0;
};

TEST_F(HostText, ReadTextFile) {
    make_file("cfg", "1 2\r\n3\r\n\r4\n");
    char buffer[64];
    EXPECT_EQ(dos.read_text_file("cfg", buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "1 2\n3\n\r4\n");
    EXPECT_EQ(dos.read_text_file("CFG", buffer, 4), 3);
    EXPECT_STREQ(buffer, "1 2");
    EXPECT_EQ(dos.read_text_file("missing", buffer, sizeof buffer), -1);
    make_dir("dir");
    EXPECT_EQ(dos.read_text_file("dir", buffer, sizeof buffer), -1);
    // A FIFO with no writer would block a plain open; it is refused instead.
    ASSERT_EQ(mkfifo(host("fifo").c_str(), 0644), 0);
    EXPECT_EQ(dos.read_text_file("fifo", buffer, sizeof buffer), -1);
    EXPECT_EQ(dos.file_length("fifo"), 0u);
    EXPECT_EQ(dos.file_length("dir"), 0u);
    EXPECT_EQ(dos.file_length("missing"), 0u);
    EXPECT_EQ(dos.file_length("cfg"), 11u);
    make_file("empty");
    EXPECT_EQ(dos.file_length("empty"), 0u);
}

TEST_F(HostText, ANewFileAppearsOnlyWhenComplete) {
    const TextHandle h = dos.open_text_write("out.lst");
    ASSERT_GE(h, 0);
    dos.write_text(h, "line one\nline two\n");
    EXPECT_FALSE(exists("out.lst"));
    EXPECT_EQ(dos.close_text(h), 0);
    EXPECT_EQ(contents("out.lst"), "line one\r\nline two\r\n");
    EXPECT_EQ(mode_of("out.lst"), 0644u);
    EXPECT_TRUE(leftovers().empty());
    // A name to be created is created as typed.
    EXPECT_EQ(write_whole("Mixed Case.Txt", "x"), 0);
    EXPECT_TRUE(exists("Mixed Case.Txt"));
}

TEST_F(HostText, AnExistingFileIsReplacedKeepingItsPermissions) {
    make_file("notes.txt", "old text", 0640);
    const TextHandle h = dos.open_text_write("NOTES.TXT");
    ASSERT_GE(h, 0);
    dos.write_text(h, "new\n");
    EXPECT_EQ(contents("notes.txt"), "old text");
    EXPECT_EQ(dos.close_text(h), 0);
    EXPECT_EQ(contents("notes.txt"), "new\r\n");
    EXPECT_EQ(mode_of("notes.txt"), 0640u);
    EXPECT_FALSE(exists("NOTES.TXT"));
    // By its short name.
    make_file("Long Listing.text", "old");
    EXPECT_EQ(write_whole("longli~1.tex", "via alias"), 0);
    EXPECT_EQ(contents("Long Listing.text"), "via alias");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(HostText, OnlyNothingOrARegularFileIsWritten) {
    make_dir("dir");
    ASSERT_EQ(mkfifo(host("fifo").c_str(), 0644), 0);
    make_file("target", "precious");
    make_link("target", "link");
    make_link("nowhere", "dangling");
    make_file("ro", "read only", 0444);
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "through the listing" : "by the path rules");
        if (listed) list_fixture();
        for (const char* name :
             {"dir", "fifo", "link", "dangling", "ro", "*.txt", "nosuch\\x", "", ".", "dir\\.."})
            EXPECT_LT(dos.open_text_write(at(name).c_str()), 0) << name;
        EXPECT_LT(dos.open_text_write("A:x"), 0);
    }
    EXPECT_EQ(contents("target"), "precious");
    EXPECT_EQ(contents("ro"), "read only");
    EXPECT_FALSE(exists("nowhere"));
    struct stat st {};
    ASSERT_EQ(lstat(host("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(HostText, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    make_file("list.txt", "old", 0644);
    // In a child whose files may not grow past 4 KiB, the write fails part way.
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        MemoryConsole c;
        HostDos d(c);
        const TextHandle h = d.open_text_write("list.txt");
        if (h < 0) _exit(2);
        const std::string line(99, 'x');
        for (int i = 0; i < 1000; ++i) d.write_text(h, (line + "\n").c_str());
        _exit(d.close_text(h) == 0 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the close must report the failure";
    EXPECT_EQ(contents("list.txt"), "old");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(HostText, AFileThatTookTheNameMeanwhileIsNotReplaced) {
    // Replacing: another file renamed into the target's place before the close.
    make_file("a.lst", "old");
    TextHandle h = dos.open_text_write("a.lst");
    ASSERT_GE(h, 0);
    dos.write_text(h, "mine");
    make_file("other", "theirs");
    ASSERT_EQ(rename(host("other").c_str(), host("a.lst").c_str()), 0);
    EXPECT_NE(dos.close_text(h), 0);
    EXPECT_EQ(contents("a.lst"), "theirs");
    // Creating: a file made under the new name before the close.
    h = dos.open_text_write("b.lst");
    ASSERT_GE(h, 0);
    dos.write_text(h, "mine");
    make_file("b.lst", "theirs");
    EXPECT_NE(dos.close_text(h), 0);
    EXPECT_EQ(contents("b.lst"), "theirs");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(HostText, UnclosedFilesLeaveNothingBehind) {
    {
        MemoryConsole c;
        HostDos d(c);
        const TextHandle h = d.open_text_write("never.lst");
        ASSERT_GE(h, 0);
        d.write_text(h, "text");
    }
    EXPECT_FALSE(exists("never.lst"));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_NE(dos.close_text(-1), 0);
    EXPECT_NE(dos.close_text(57), 0);
    dos.write_text(57, "ignored");
}

TEST_F(HostText, TheProgramsOwnFileInTheListedDirectoryCanBeDeletedWhateverBecameOfIt) {
    make_file("shown.txt", "x");
    list_fixture();
    ASSERT_EQ(write_whole("velkuser.fil", "listing\n"), 0);
    // A user's batch file rewrites it as a new file.
    make_file("tmp", "sorted listing");
    ASSERT_EQ(rename(host("tmp").c_str(), host("velkuser.fil").c_str()), 0);
    EXPECT_EQ(dos.delete_file("velkuser.fil"), 0);
    EXPECT_FALSE(exists("velkuser.fil"));
    // Written again, and deleted again, as the next u key does.
    ASSERT_EQ(write_whole("velkuser.fil", "again\n"), 0);
    EXPECT_EQ(dos.delete_file(at("VELKUSER.FIL").c_str()), 0);
    EXPECT_FALSE(exists("velkuser.fil"));
    // Still, a listed file that was replaced stays.
    ASSERT_EQ(unlink(host("shown.txt").c_str()), 0);
    make_file("shown.txt", "y");
    EXPECT_NE(dos.delete_file("shown.txt"), 0);
}

TEST_F(HostText, ThePrinterIsAPipeToLpr) {
    make_dir("bin");
    make_script("bin/lpr", "cat > " + host("printed") + "\n");
    put_first_on_path("bin");
    for (const char* name : {"prn", "PRN", "Prn"}) {
        ASSERT_EQ(write_whole(name, "page one\n\f"), 0) << name;
        EXPECT_EQ(contents("printed"), "page one\r\n\f");
        EXPECT_FALSE(exists(name));
    }
    // A printer that fails is reported at the close.
    make_script("bin/lpr", "cat >/dev/null; exit 1\n");
    EXPECT_EQ(write_whole("prn", "x"), 1);
    // One that goes away early does not end the program.
    make_script("bin/lpr", "exit 0\n");
    const TextHandle h = dos.open_text_write("prn");
    ASSERT_GE(h, 0);
    const std::string block(65536, 'x');
    for (int i = 0; i < 8; ++i) dos.write_text(h, block.c_str());
    EXPECT_NE(dos.close_text(h), 0);
    // Without lpr the open fails.
    setenv("PATH", host("bin/none").c_str(), 1);
    EXPECT_LT(dos.open_text_write("prn"), 0);
    EXPECT_FALSE(exists("prn"));
}

// SIGTERM or SIGHUP while lpr takes the listing: passed on to lpr, which gets its chance to
// end (one that will not is given up on after a while), then the program ends as the signal
// asks. lpr never sees the end of a partial listing as if it were whole.
TEST_F(HostText, AnEndingSignalWhilePrintingIsPassedOnToLpr) {
    make_dir("bin");
    for (const bool obliging : {true, false}) {
        for (const int sig : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(obliging ? "lpr ends" : "lpr ignores the signal");
            unlink(host("got").c_str());
            unlink(host("pid").c_str());
            make_script(
                "bin/lpr",
                std::string(obliging ? "trap 'echo got > " + host("got") + "; exit 1' TERM HUP\n"
                                     : "trap '' TERM HUP\n") +
                    "echo $$ > " + host("pid.tmp") + "; mv " + host("pid.tmp") + " " + host("pid") +
                    "\ni=0; while [ $i -lt 200 ]; do sleep 0.05; "
                    "i=$((i+1)); done\n");
            put_first_on_path("bin");
            const pid_t child = fork();
            if (child == 0) {
                const TextHandle h = dos.open_text_write("prn");
                if (h < 0) _exit(99);
                dos.write_text(h, "part of a listing\n");
                for (;;) pause();
            }
            ASSERT_GT(child, 0);
            while (!exists("pid")) usleep(10000);
            kill(child, sig);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_EQ(exists("got"), obliging);
            const int lpr = std::atoi(contents("pid").c_str());
            if (lpr > 0) kill(lpr, SIGKILL);
        }
    }
}

TEST_F(HostText, StandardStreamsThroughTheConsole) {
    dos.write_stdout("No files found.\n");
    dos.write_stdout("a\nb");
    EXPECT_EQ(console.output, "No files found.\r\na\r\nb");
    console.lines = {"report.lst", std::string(70, 'x')};
    char buffer[64];
    ASSERT_TRUE(dos.read_stdin_line(buffer, 63));
    EXPECT_STREQ(buffer, "report.lst");
    EXPECT_FALSE(dos.read_stdin_line(buffer, 63));
}

TEST_F(HostText, TodaysDate) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    const DosDate d = dos.get_date();
    EXPECT_EQ(d.year, local.tm_year + 1900);
    EXPECT_EQ(d.month, local.tm_mon + 1);
    EXPECT_EQ(d.day, local.tm_mday);
}

}  // namespace
}  // namespace velk::testing
