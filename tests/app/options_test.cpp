// The command line of the real program, without a terminal: -h, --help, /?, -V and --version
// answered with plain LF line ends on a pipe; unknown options refused; every exit code with its
// message; velk --listing on standard output (its sort, the user's settings file, the table-full
// warning, code page 437 in UTF-8, standard output that fails). A file of an option's name is
// still reached through a path. Also the installed tree with the stripped program and its
// manual page, which man renders without warnings.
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
#include <utility>
#include <vector>

#include "app/no_screen.h"
#include "app/standard_output.h"
#include "platform/host/host_dos.h"
#include "support/fixture_directory.h"

namespace velk::testing {
namespace {

namespace fs = std::filesystem;

const std::string velk_binary = std::string(VELK_BINARY_DIR) + "/velk";

const std::string usage =
    "VELK 9.1 - full-screen directory lister: size, total space in clusters, slack\n"
    "and storage efficiency of every file of one directory.\n"
    "\n"
    "Usage: velk [drive:][\\path\\][file[.ext]]\n"
    "       velk --listing [drive:][\\path\\][file[.ext]]\n"
    "                             write the listing on standard output\n"
    "       velk -h | --help | /?   show this text\n"
    "       velk -V | --version     show the version\n"
    "\n"
    "The root / is drive C:; paths take \\ or /; names are shown as 8.3 DOS names.\n"
    "Quote a wildcard so that the shell does not expand it: velk '*.TXT'\n"
    "A name that begins with '-' is given with a path: velk ./-x\n"
    "Settings are read from velk9cfg.sav in the current directory, or where there is\n"
    "none, from $XDG_CONFIG_HOME/velk/velk9cfg.sav (~/.config/velk/velk9cfg.sav).\n"
    "Inside VELK, F1 shows the keys and Esc ends it. The manual: man velk\n";

struct ChildResult {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a program in a session of its own (so it has no controlling terminal), with standard
// input from /dev/null and standard output and error into pipes; `env` sets variables (an
// empty value unsets one).
ChildResult run_child(const std::vector<std::string>& args, const std::string& dir = "",
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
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
        // No settings of the user's own, unless the test gives some.
        setenv("XDG_CONFIG_HOME", "/dev/null/none", 1);
        for (const auto& [name, value] : env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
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

// A fresh directory with an 8.3 name, removed when the test ends.
struct TempDir {
    velk::test::FixtureDirectory fixture{"vo"};
    const std::string path = fixture.path.string();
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
        {{"velk", "-h"}, usage.c_str()},
        {{"velk", "-V"}, "VELK 9.1\n"},
        {{"velk", "--help", "x"}, nullptr},
        {{"velk", "x", "--version"}, nullptr},
        {{"velk", "-h", "-V"}, nullptr},
        {{"velk", "./--help"}, nullptr},
        {{"velk", "--HELP"}, nullptr},
        {{"velk", "-H"}, nullptr},
        {{"velk", "/?x"}, nullptr},
        {{"velk", "*.*"}, nullptr},
        {{"velk", "--listing"}, nullptr},
        {{"velk", "--listing", "--help"}, nullptr},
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
        {"--help", usage},           {"-h", usage},        {"/?", usage},
        {"--version", "VELK 9.1\n"}, {"-V", "VELK 9.1\n"},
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

TEST(Options, UnknownOptionIsTheFirstDashArgumentThatIsNoOptionInItsPlace) {
    struct Case {
        std::vector<const char*> argv;
        const char* unknown;  // nullptr: none
    };
    const Case cases[] = {
        {{"velk"}, nullptr},
        {{"velk", "-x"}, "-x"},
        {{"velk", "--bogus"}, "--bogus"},
        {{"velk", "-"}, "-"},
        {{"velk", "--HELP"}, "--HELP"},
        {{"velk", "./-x"}, nullptr},
        {{"velk", "a", "-y", "-z"}, "-y"},
        {{"velk", "--help", "x"}, nullptr},  // an option with a parameter too many
        {{"velk", "x", "-V"}, nullptr},
        {{"velk", "--listing"}, nullptr},
        {{"velk", "--listing", "*.TXT"}, nullptr},
        {{"velk", "--listing", "-x"}, "-x"},
        {{"velk", "--listing", "--help"}, "--help"},  // after --listing only patterns
        {{"velk", "--listing", "--listing"}, "--listing"},
        {{"velk", "x", "--listing"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const char* got = unknown_option(static_cast<int>(c.argv.size()), c.argv.data());
        if (c.unknown == nullptr)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.unknown);
    }
}

// ---- The exit codes and the listing on standard output, without a terminal ----

// A directory of three files and a subdirectory, named so that every sort gives another
// order than the others.
struct ListedDir : TempDir {
    ListedDir() {
        fs::create_directory(path + "/sub");
        std::ofstream(path + "/b.aaa") << "1";
        std::ofstream(path + "/c.zzz") << "22";
        std::ofstream(path + "/a.mmm") << "333";
        std::ofstream(path + "/-x") << "4444";
    }
};

// The names of the entry lines of a listing, in their order (the first word of each line
// between the header and the blank line before the summary).
std::vector<std::string> listed_names(const std::string& listing) {
    std::vector<std::string> names;
    std::size_t at = 0;
    int line = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\n', at);
        const std::string text = listing.substr(at, end - at);
        if (++line > 5) {
            if (text.empty()) break;
            names.push_back(text.substr(4, 12));
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return names;
}

TEST(CommandLineExits, EveryStopHasItsCodeAndItsMessage) {
    ListedDir dir;
    const std::string unknown_x = "velk: unknown option '-x'\nTry 'velk --help'.\n";
    const std::string too_many =
        "Too many command line parameters.\nUsage: velk [drive:][\\path\\][file[.ext]]\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
        bool listing;  // standard output holds a listing, else nothing
    };
    const Case cases[] = {
        {{"-x"}, 2, unknown_x, false},
        {{"--bogus"}, 2, "velk: unknown option '--bogus'\nTry 'velk --help'.\n", false},
        {{"a.mmm", "-x"}, 2, unknown_x, false},
        {{"--listing", "-x"}, 2, unknown_x, false},
        {{"--listing", "a.mmm", "b.aaa"}, 2, too_many, false},
        {{"--listing", "nosuch"}, 1, "No files found.\n", false},
        {{"--listing", "*.xyz"}, 1, "No files found.\n", false},
        {{"--listing", "nosuch/*.*"}, 1, "No files found.\n", false},
        {{"--listing"}, 0, "", true},
        {{"--listing", "./-x"}, 0, "", true},
        {{"--listing", "sub"}, 0, "", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {velk_binary};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.back());
        const ChildResult r = run_child(argv, dir.path);
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_EQ(r.err, c.err);
        if (c.listing)
            EXPECT_EQ(r.out.rfind("    VELK 9.1 Listing of C:\\", 0), 0u) << r.out;
        else
            EXPECT_EQ(r.out, "");
    }
    // A name that begins with '-' is reached through a path.
    const ChildResult dash = run_child({velk_binary, "--listing", "./-x"}, dir.path);
    EXPECT_EQ(listed_names(dash.out), (std::vector<std::string>{"-X          "}));
}

TEST(ListingToStandardOutput, LinuxLineEndsAndTheSettingsSort) {
    ListedDir dir;
    std::ofstream(dir.path + "/velk9cfg.sav") << "7 14 15 3 1 3\r\n";  // by extension
    const ChildResult r = run_child({velk_binary, "--listing"}, dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(
        listed_names(r.out),
        (std::vector<std::string>{"-X          ", "..          ", "SUB         ", "B        AAA",
                                  "A        MMM", "VELK9CFG SAV", "C        ZZZ"}));
    EXPECT_NE(r.out.find("\n      5 file(s): 25 bytes"), std::string::npos) << r.out;
}

// The settings file of the user's configuration directory stands in when the current
// directory has none: XDG_CONFIG_HOME when set and absolute, else ~/.config.
TEST(ListingToStandardOutput, SettingsFromTheUserConfigurationDirectory) {
    ListedDir dir;
    TempDir config;
    fs::create_directories(config.path + "/xdg/velk");
    fs::create_directories(config.path + "/home/.config/velk");
    std::ofstream(config.path + "/xdg/velk/velk9cfg.sav") << "7 14 15 13 1 2\n";  // size, lower
    std::ofstream(config.path + "/home/.config/velk/velk9cfg.sav") << "7 14 15 3 1 3\n";  // ext
    const std::string xdg = config.path + "/xdg";
    const std::string home = config.path + "/home";
    const std::vector<std::string> by_size_lower = {"..          ", "sub         ", "b        aaa",
                                                    "c        zzz", "a        mmm", "-x          "};
    const std::vector<std::string> by_extension = {"-X          ", "..          ", "SUB         ",
                                                   "B        AAA", "A        MMM", "C        ZZZ"};
    const std::vector<std::string> by_name = {"..          ", "SUB         ", "-X          ",
                                              "A        MMM", "B        AAA", "C        ZZZ",
                                              "VELK9CFG SAV"};
    struct Case {
        const char* name;
        std::string xdg_config_home;  // empty: unset
        std::string here;             // a settings file in the current directory, if any
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", xdg, "", by_size_lower},
        {"HOME's .config", "", "", by_extension},
        {"a relative XDG_CONFIG_HOME is ignored", "xdg", "", by_extension},
        {"the current directory's first", xdg, "7 14 15 3 1 1\n", by_name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path + "/velk9cfg.sav");
        if (!c.here.empty()) std::ofstream(dir.path + "/velk9cfg.sav") << c.here;
        const ChildResult r = run_child({velk_binary, "--listing"}, dir.path,
                                        {{"XDG_CONFIG_HOME", c.xdg_config_home}, {"HOME", home}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(listed_names(r.out), c.expected);
    }
}

// Once the table is full the listing holds its 675 entries; the warning goes to standard
// error and waits for no key (standard input is /dev/null, and there is no terminal).
TEST(ListingToStandardOutput, FullTableWarnsOnStandardError) {
    TempDir dir;
    for (int i = 0; i < 700; ++i) std::ofstream(dir.path + "/f" + std::to_string(i) + ".dat");
    const ChildResult r = run_child({velk_binary, "--listing"}, dir.path);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err,
              "Warning!! More than 675 files and subdirectories found\n"
              "VELK cannot list them all.  Suggest you do some cleaning up!!\n");
    EXPECT_EQ(listed_names(r.out).size(), 675u);
    EXPECT_NE(r.out.find("\n      674 file(s): 0 bytes"), std::string::npos);
}

// Standard output that fails ends the listing with exit code 1: told on standard error,
// except for a reader that has gone away.
TEST(ListingToStandardOutput, StandardOutputThatFails) {
    ListedDir dir;
    const ChildResult full =
        run_child({"sh", "-c", "exec \"$0\" --listing >/dev/full", velk_binary}, dir.path);
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.err, "velk: standard output: No space left on device\n");

    // A pipe whose reading end is closed before the program starts.
    int err_pipe[2];
    int out_pipe[2];
    ASSERT_EQ(pipe(err_pipe), 0);
    ASSERT_EQ(pipe(out_pipe), 0);
    close(out_pipe[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        execl(velk_binary.c_str(), velk_binary.c_str(), "--listing", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    std::string err;
    char buffer[256];
    ssize_t n;
    while ((n = read(err_pipe[0], buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<std::size_t>(n));
    close(err_pipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err, "");
}

// Standard output takes the code page 437 characters from 80h up in UTF-8, and LF as it is.
TEST(ListingToStandardOutput, CodePage437ComesOutInUtf8) {
    int out_pipe[2];
    ASSERT_EQ(pipe(out_pipe), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        close(out_pipe[0]);
        ErrorConsole console;
        HostDos host(console);
        StandardOutputDos dos(host);
        const TextHandle out = dos.open_standard_output();
        dos.write_text(out, "\x80\xB3\xE1 A\xFF\n");
        _exit(dos.close_text(out) == 0 ? 0 : 1);
    }
    close(out_pipe[1]);
    std::string got;
    char buffer[256];
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<std::size_t>(n));
    close(out_pipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, "Ç│ß A\u00A0\n");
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
    // Installed without its symbols, which the build tree keeps.
    const ChildResult sections = run_child({"readelf", "-S", "-W", program});
    ASSERT_EQ(sections.exit_code, 0) << sections.err;
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos);
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos);
    EXPECT_NE(run_child({"readelf", "-S", "-W", velk_binary}).out.find(".symtab"),
              std::string::npos);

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
