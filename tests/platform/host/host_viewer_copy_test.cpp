// A viewer on another drive's file: it sees a read-only copy named after the stored name, in
// a directory of its own under $TMPDIR, and both are gone afterwards: after a viewer that
// fails too, and when the program is ended by SIGTERM or SIGHUP while the viewer runs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/host_drive.h"
#include "platform/memory/memory_drive.h"
#include "tests/platform/host/host_fixture.h"

namespace velk {
namespace {

TEST(ViewerCopyName, IsTheStoredNameAsAHostAlias) {
    struct Case {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"README.TXT", "readme.txt"},
        {"NOEXT", "noext"},
        {"A B.TXT", "a_b.txt"},
        {"\x82T\xE9.TXT", "_t_.txt"},
        {"A/B", "a_b"},
        {"A\\B", "a_b"},
        {".", "_."},
        {"..", "_.."},
        {"", "_"},
        {"$%'-_@~.`!(", "$%'-_@~.`!("},
        {"X:Y", "x_y"},
    };
    for (const Case& c : cases) EXPECT_EQ(viewer_copy_name(c.stored), c.expected) << c.stored;
}

class ViewerCopyTest : public testing::HostDirTest {
protected:
    void SetUp() override {
        HostDirTest::SetUp();
        memory.add_drive('A', 512, 1000);
        memory.set_text("A:\\READ.ME", "floppy text\r\n");
        make_dir("tmp");
        make_dir("bin");
        put_first_on_path("bin");
        const char* old = std::getenv("TMPDIR");
        old_tmpdir_ = old != nullptr ? old : "";
        had_tmpdir_ = old != nullptr;
        setenv("TMPDIR", host("tmp").c_str(), 1);
    }
    void TearDown() override {
        if (had_tmpdir_)
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        HostDirTest::TearDown();
    }
    // A viewer "list" that records what it was shown, then runs `then`.
    void make_viewer(const std::string& then) {
        make_script("bin/list",
                    "f=\"$1\"\n"
                    "{ echo \"$f\"; stat -c '%a' \"$f\" \"$(dirname \"$f\")\"; cat \"$f\"; } > '" +
                        host("seen") + "'\n" + then + "\n");
    }
    bool tmp_is_empty() const { return std::filesystem::is_empty(host("tmp")); }

    MemoryDos memory{console};
    MemoryDrive floppy{memory, 'A'};
    HostDrive drive{dos, console};

private:
    std::string old_tmpdir_;
    bool had_tmpdir_ = false;
};

TEST_F(ViewerCopyTest, TheViewerSeesAPrivateReadOnlyCopyThatIsGoneAfterwards) {
    make_viewer("exit 0");
    EXPECT_EQ(drive.view_copy("list", floppy, "\\READ.ME"), 0);
    const std::string seen = contents("seen");
    const std::string prefix = host("tmp") + "/velk-";
    ASSERT_EQ(seen.rfind(prefix, 0), 0u) << seen;
    const std::size_t line_end = seen.find('\n');
    EXPECT_EQ(seen.substr(line_end - 8, 8), "/read.me");
    EXPECT_EQ(seen.substr(line_end + 1), "400\n700\nfloppy text\r\n");
    EXPECT_TRUE(tmp_is_empty());
    EXPECT_EQ(console.released, 1);
}

TEST_F(ViewerCopyTest, TheCopyGoesAlsoWhenTheViewerFails) {
    make_viewer("exit 3");
    EXPECT_NE(drive.view_copy("list", floppy, "\\READ.ME"), 0);
    EXPECT_TRUE(exists("seen"));
    EXPECT_TRUE(tmp_is_empty());
    // A file that is not there makes no copy and runs no viewer.
    ASSERT_EQ(unlink(host("seen").c_str()), 0);
    EXPECT_EQ(drive.view_copy("list", floppy, "\\MISSING.TXT"), -1);
    EXPECT_FALSE(exists("seen"));
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(ViewerCopyTest, TheCopyGoesWhenTheProgramIsEndedWhileTheViewerRuns) {
    for (int sig : {SIGTERM, SIGHUP}) {
        make_viewer("kill -" + std::to_string(sig) + " $PPID; sleep 5");
        const pid_t child = fork();
        if (child == 0) {
            drive.view_copy("list", floppy, "\\READ.ME");
            _exit(0);  // not reached: the signal ends the program
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
        EXPECT_TRUE(exists("seen"));
        EXPECT_TRUE(tmp_is_empty()) << "signal " << sig;
        unlink(host("seen").c_str());
        unlink(host("bin/list").c_str());
    }
}

}  // namespace
}  // namespace velk
