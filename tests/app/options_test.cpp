// --help, /? and --version: answered by the real program before any terminal is needed, with
// plain LF line ends on a pipe; a file of such a name is still reached through a path. Also the
// installed tree with the program and its manual page, which man renders without warnings.
#include "app/options.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velk::testing {
namespace {

namespace fs = std::filesystem;

const std::string velk_binary = std::string(VELK_BINARY_DIR) + "/velk";

const std::string usage =
    "VELK 9.1 - full-screen directory lister: size, total space in clusters, slack\n"
    "and storage efficiency of every file of one directory.\n"
    "\n"
    "Usage: velk [drive:][\\path\\][file[.ext]]\n"
    "       velk --help | /?    show this text\n"
    "       velk --version      show the version\n"
    "\n"
    "The root / is drive C:; paths take \\ or /; names are shown as 8.3 DOS names.\n"
    "Quote a wildcard so that the shell does not expand it: velk '*.TXT'\n"
    "Settings are read from velk9cfg.sav in the current directory.\n"
    "Inside VELK, F1 shows the keys and Esc ends it. The manual: man velk\n";

struct ChildResult {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a program in a session of its own (so it has no controlling terminal), with standard
// input from /dev/null and standard output and error into pipes.
ChildResult run_child(const std::vector<std::string>& args, const std::string& dir = "") {
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    ChildResult result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, 60000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/velk-options-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

TEST(Options, OnlyTheOneArgumentCounts) {
    struct Case {
        std::vector<const char*> argv;
        const char* answer;  // nullptr: a listing is asked for
    };
    const Case cases[] = {
        {{"velk"}, nullptr},
        {{"velk", "--help"}, usage.c_str()},
        {{"velk", "/?"}, usage.c_str()},
        {{"velk", "--version"}, "VELK 9.1\n"},
        {{"velk", "--help", "x"}, nullptr},
        {{"velk", "x", "--version"}, nullptr},
        {{"velk", "./--help"}, nullptr},
        {{"velk", "--HELP"}, nullptr},
        {{"velk", "-h"}, nullptr},
        {{"velk", "/?x"}, nullptr},
        {{"velk", "*.*"}, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = option_answer(static_cast<int>(c.argv.size()), c.argv.data());
        if (c.answer == nullptr) {
            EXPECT_EQ(got, nullptr) << c.argv.back();
        } else {
            ASSERT_NE(got, nullptr) << c.argv.back();
            EXPECT_STREQ(got, c.answer) << c.argv.back();
        }
    }
}

// The exit code says whether the whole text reached standard output. The answer runs in a
// child whose standard output is /dev/null (everything taken) or /dev/full (nothing taken).
TEST(Options, ExitCodeTellsWhetherTheTextWentOut) {
    struct Case {
        const char* device;
        const char* arg;
        int expected;  // the exit code, or 2 when no answer was given
    };
    const Case cases[] = {
        {"/dev/null", "--help", 0}, {"/dev/null", "--version", 0}, {"/dev/full", "--version", 1},
        {"/dev/full", "/?", 1},     {"/dev/full", "README", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.arg);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(c.device, O_WRONLY);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(99);
            const char* argv[] = {"velk", c.arg, nullptr};
            int code = 2;
            if (!answer_option(2, argv, code)) code = 2;
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.expected);
    }
}

TEST(Options, AnsweredWithoutATerminal) {
    struct Case {
        const char* arg;
        std::string expected;
    };
    const Case cases[] = {
        {"--help", usage},
        {"/?", usage},
        {"--version", "VELK 9.1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ChildResult r = run_child({velk_binary, c.arg});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Options, AFileNamedLikeAnOptionIsReachedThroughAPath) {
    TempDir dir;
    std::ofstream(dir.path + "/--help") << "a file\n";
    const ChildResult r = run_child({velk_binary, "./--help"}, dir.path);
    // It asks for a listing, which needs a terminal; the usage is not printed.
    EXPECT_EQ(r.out.find("velk --help | /?"), std::string::npos);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_TRUE(fs::exists(dir.path + "/--help"));
}

TEST(Install, TreeHoldsTheProgramAndItsManualPage) {
    TempDir prefix;
    const ChildResult install =
        run_child({"cmake", "--install", VELK_BINARY_DIR, "--prefix", prefix.path});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    const std::string program = prefix.path + "/bin/velk";
    const std::string page = prefix.path + "/share/man/man1/velk.1";
    ASSERT_TRUE(fs::is_regular_file(program));
    ASSERT_TRUE(fs::is_regular_file(page));
    EXPECT_EQ(run_child({program, "--version"}).out, "VELK 9.1\n");

    if (run_child({"sh", "-c", "command -v man"}).exit_code != 0) GTEST_SKIP() << "no man";
    const ChildResult warnings =
        run_child({"sh", "-c", "MANWIDTH=80 man --warnings=all -l \"$0\" 2>&1 >/dev/null", page});
    EXPECT_EQ(warnings.exit_code, 0);
    EXPECT_EQ(warnings.out, "");
    EXPECT_EQ(warnings.err, "");

    // With the tree's bin on PATH, man velk finds the installed page.
    const ChildResult found =
        run_child({"sh", "-c", "unset MANPATH; PATH=\"$0/bin:$PATH\" man -w velk", prefix.path});
    EXPECT_EQ(found.out, page + "\n") << found.err;

    const ChildResult text = run_child({"sh", "-c", "MANWIDTH=80 man -l \"$0\" 2>/dev/null", page});
    for (const char* heading :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMAND LINE", "KEYS", "INFORMATION PAGES", "LISTING",
          "SETTINGS", "DOS NAMES", "FILES", "ENVIRONMENT", "EXIT STATUS"})
        EXPECT_NE(text.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
}

}  // namespace
}  // namespace velk::testing
