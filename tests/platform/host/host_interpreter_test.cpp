// The platform's own command interpreter: "cd" in both forms and what it writes, a viewer
// found on PATH (or PAGER, less) getting the host path as its one argument, a batch file
// run by /bin/sh only when nobody else could have written it, and every other line a bad
// command that never reaches a shell.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

std::string cwd_now() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

class HostInterpreter : public HostDirTest {
protected:
    void SetUp() override {
        HostDirTest::SetUp();
        if (const char* pager = std::getenv("PAGER")) old_pager_ = pager;
        unsetenv("PAGER");
        make_dir("bin");
    }
    void TearDown() override {
        if (old_pager_.empty())
            unsetenv("PAGER");
        else
            setenv("PAGER", old_pager_.c_str(), 1);
        HostDirTest::TearDown();
    }
    // A stand-in program that records its arguments, one a line, and where it ran.
    void make_recorder(const std::string& rel) {
        make_script(rel, "printf '%s\\n' \"$(pwd)\" \"$#\" \"$@\" > " + host("ran") + "\n");
    }

private:
    std::string old_pager_;
};

TEST_F(HostInterpreter, CdChangesTheDirectoryQuietly) {
    make_dir("Sub Dir");
    EXPECT_EQ(dos.run_command(("cd " + at("SUBDIR~1")).c_str()), 0);
    EXPECT_EQ(cwd_now(), host("Sub Dir"));
    EXPECT_EQ(dos.run_command("cd .."), 0);
    EXPECT_EQ(cwd_now(), root);
    EXPECT_EQ(dos.run_command("CD   subdir~1"), 0);
    EXPECT_EQ(cwd_now(), host("Sub Dir"));
    EXPECT_EQ(console.output, "");
    EXPECT_EQ(dos.current_drive(), 3);
}

TEST_F(HostInterpreter, CdIntoAListedDirectoryEntersTheOneShown) {
    make_dir("Project B");
    const FindRecord shown = record_named(dos, at("*.*"), "PROJEC~1");
    EXPECT_EQ(shown.find_attrib, attr_directory);
    // A new sibling would take ~1 in a fresh listing.
    make_dir("Project A");
    EXPECT_EQ(dos.run_command(("cd " + at("PROJEC~1")).c_str()), 0);
    EXPECT_EQ(cwd_now(), host("Project B"));
    ASSERT_EQ(chdir(root.c_str()), 0);
    // One replaced since the listing is not entered, nor a name the listing did not have.
    ASSERT_EQ(rename(host("Project B").c_str(), host("old").c_str()), 0);
    make_dir("Project B");
    EXPECT_NE(dos.run_command("cd PROJEC~1"), 0);
    EXPECT_NE(dos.run_command("cd PROJEC~2"), 0);
    EXPECT_EQ(console.output, "Invalid directory\r\nInvalid directory\r\n");
    EXPECT_EQ(cwd_now(), root);
    // A name once given stays for the run: a fresh listing gives the new "Project B" its
    // name again, and "Project A" the next tail.
    list_fixture();
    EXPECT_EQ(dos.run_command("cd PROJEC~1"), 0);
    EXPECT_EQ(cwd_now(), host("Project B"));
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(dos.run_command("cd PROJEC~2"), 0);
    EXPECT_EQ(cwd_now(), host("Project A"));
}

TEST_F(HostInterpreter, CdWithADriveAloneWritesItsCurrentDirectory) {
    dos.run_command("cd C:");
    dos.run_command("cd c:");
    EXPECT_EQ(console.output, dos_root + "\r\n" + dos_root + "\r\n");
    EXPECT_EQ(cwd_now(), root);
    console.output.clear();
    dos.run_command("cd A:");
    EXPECT_EQ(console.output, "Invalid drive specification\r\n");
}

TEST_F(HostInterpreter, CdToWhatCannotBeEnteredSaysSo) {
    make_file("file.txt");
    for (const char* line : {"cd nosuch", "cd file.txt", "cd D:\\", "cd *.*"}) {
        console.output.clear();
        EXPECT_NE(dos.run_command(line), 0) << line;
        EXPECT_EQ(console.output, "Invalid directory\r\n") << line;
        EXPECT_EQ(cwd_now(), root) << line;
    }
}

TEST_F(HostInterpreter, EveryOtherLineIsABadCommandAndNoShellSeesIt) {
    make_file("x.txt");
    for (const char* line :
         {"", "   ", "dir", "cd", "cd a b", "list", "oclo", "rm x.txt", "x.txt; touch pwned",
          "cd .; touch pwned", "$(touch pwned)", "`touch pwned`", "list x.txt x.txt",
          "echo hi > pwned", "pwned.bat", ".bat", "sub\\a.bat"}) {
        console.output.clear();
        EXPECT_NE(dos.run_command(line), 0) << line;
        EXPECT_EQ(console.output, "Bad command or file name\r\n") << line;
    }
    EXPECT_TRUE(exists("x.txt"));
    EXPECT_FALSE(exists("pwned"));
    EXPECT_EQ(cwd_now(), root);
}

TEST_F(HostInterpreter, AViewerOnPathGetsTheHostPathAsItsOneArgument) {
    make_dir("docs");
    make_file("docs/Read Me; $(touch pwned).text", "text");
    make_recorder("bin/list");
    make_recorder("bin/oclo");
    put_first_on_path("bin");
    ASSERT_EQ(chdir(host("docs").c_str()), 0);
    for (const char* viewer : {"list", "oclo"}) {
        ASSERT_EQ(unlink(host("ran").c_str()) == 0 || errno == ENOENT, true);
        console.released = 0;
        const std::string line = std::string(viewer) + " " + at("DOCS\\README~1.TEX");
        dos.run_command(line.c_str());
        EXPECT_EQ(contents("ran"),
                  host("docs") + "\n1\n" + host("docs/Read Me; $(touch pwned).text") + "\n")
            << viewer;
        EXPECT_EQ(console.released, 1);
    }
    EXPECT_FALSE(exists("docs/pwned"));
    EXPECT_FALSE(exists("pwned"));
    EXPECT_EQ(console.output, "");
}

TEST_F(HostInterpreter, WithoutTheViewerPagerThenLess) {
    make_file("notes.txt");
    make_dir("pager");
    make_recorder("pager/mypager");
    make_recorder("bin/less");
    setenv("PATH", host("bin").c_str(), 1);  // no list, no oclo
    setenv("PAGER", (host("pager/mypager") + "  -R  -X").c_str(), 1);
    dos.run_command("list notes.txt");
    EXPECT_EQ(contents("ran"), root + "\n3\n-R\n-X\n" + host("notes.txt") + "\n");
    // A PAGER that names no program gives way to less.
    setenv("PAGER", "no-such-pager", 1);
    dos.run_command("oclo NOTES.TXT");
    EXPECT_EQ(contents("ran"), root + "\n1\n" + host("notes.txt") + "\n");
    unsetenv("PAGER");
    ASSERT_EQ(unlink(host("ran").c_str()), 0);
    dos.run_command("oclo notes.txt");
    EXPECT_EQ(contents("ran"), root + "\n1\n" + host("notes.txt") + "\n");
}

TEST_F(HostInterpreter, AViewerIsNotStartedForAFileReplacedAfterTheListing) {
    make_file("shown.txt", "shown");
    make_recorder("bin/list");
    put_first_on_path("bin");
    list_fixture();
    ASSERT_EQ(rename(host("shown.txt").c_str(), host("moved.txt").c_str()), 0);
    make_file("shown.txt", "other");
    dos.run_command(("list " + at("SHOWN.TXT")).c_str());
    EXPECT_FALSE(exists("ran"));
    dos.run_command(("list " + at("NOSUCH.TXT")).c_str());
    EXPECT_FALSE(exists("ran"));
}

TEST_F(HostInterpreter, InterruptKeysAreIgnoredWhileAProgramRuns) {
    make_script("bin/list", "kill -INT $PPID; kill -QUIT $PPID; echo done > " + host("ran") + "\n");
    make_file("f");
    put_first_on_path("bin");
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    dos.run_command("list f");  // the test process would end here if it did not
    EXPECT_EQ(contents("ran"), "done\n");
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(HostInterpreter, ABatchFileRunsInTheCurrentDirectory) {
    make_dir("work");
    make_file("work/velkuser.bat",
              "pwd > " + host("ran") + "\necho \"$#\" >> " + host("ran") + "\n", 0644);
    ASSERT_EQ(chdir(host("work").c_str()), 0);
    EXPECT_EQ(dos.run_command("velkuser.bat"), 0);
    EXPECT_EQ(contents("ran"), host("work") + "\n0\n");
    ASSERT_EQ(unlink(host("ran").c_str()), 0);
    // Found by case, as any name.
    dos.run_command("VELKUSER.BAT");
    EXPECT_TRUE(exists("ran"));
    EXPECT_EQ(console.output, "");
}

TEST_F(HostInterpreter, ABatchFileSomeoneElseCouldHaveWrittenIsNotRun) {
    make_file("trusted.sh", "touch " + host("ran") + "\n", 0644);
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    const Case cases[] = {
        {"group.bat", 0664, 0}, {"other.bat", 0646, 0}, {"theirs.bat", 0644, 65534}};
    for (const Case& c : cases) {
        if (c.owner != geteuid() && geteuid() != 0) continue;  // only root can give a file away
        make_file(c.name, "touch " + host("ran") + "\n", c.mode);
        if (c.owner != geteuid()) {
            ASSERT_EQ(lchown(host(c.name).c_str(), c.owner, 65534), 0);
        }
    }
    make_link("trusted.sh", "link.bat");
    make_dir("dir.bat");
    for (const char* name :
         {"group.bat", "other.bat", "theirs.bat", "link.bat", "dir.bat", "missing.bat"}) {
        console.output.clear();
        EXPECT_NE(dos.run_command(name), 0) << name;
        EXPECT_EQ(console.output, "Bad command or file name\r\n") << name;
        EXPECT_FALSE(exists("ran")) << name;
    }
}

}  // namespace
}  // namespace velk::testing
