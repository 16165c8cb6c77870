// Every action goes where the user looked: the listed directory is reached through the
// snapshot's handle, names given during the run keep naming their entries, a replaced
// subdirectory is refused, a viewer is started only on the path checked, and each refusal
// says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_internal.h"
#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

std::string cwd_now() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

class HostSafety : public HostDirTest {
protected:
    std::string error() const { return dos.last_error_text(); }
    std::string title_of(const std::string& pattern) {
        char buffer[path_max] = {};
        return dos.full_path(pattern.c_str(), buffer, sizeof buffer) == 0 ? buffer : "fails";
    }
};

TEST_F(HostSafety, AnAliasShiftDoesNotMoveTheListing) {
    make_dir("longnameB");
    make_dir("longnameB/SUB");
    make_file("longnameB/SUB/bonly.txt");
    // The program's start: the argument looked up, then its directory listed.
    EXPECT_EQ(names_of(find_all(dos, "longnameB")), std::vector<std::string>{"LONGNA~1"});
    ASSERT_EQ(find_names(dos, "longnameB\\*.*"), (std::vector<std::string>{".", "..", "SUB"}));
    EXPECT_EQ(title_of("longnameB\\*.*"), at("LONGNA~1\\*.*"));
    // Behind the program's back a sibling arrives that would take ~1 in a fresh run.
    make_dir("longnameA");
    make_dir("longnameA/SUB");
    make_file("longnameA/SUB/aonly.txt");
    ASSERT_EQ(dos.run_command(("cd " + at("LONGNA~1\\SUB")).c_str()), 0);
    EXPECT_EQ(cwd_now(), host("longnameB/SUB"));
    const std::string listed = at("LONGNA~1\\SUB\\*.*");
    EXPECT_EQ(find_names(dos, listed), (std::vector<std::string>{".", "..", "BONLY.TXT"}));
    EXPECT_EQ(title_of(listed), listed);
    // The newcomer has the next tail, by every route.
    EXPECT_EQ(find_names(dos, at("LONGNA~2\\SUB\\*.*")),
              (std::vector<std::string>{".", "..", "AONLY.TXT"}));
    EXPECT_EQ(title_of(at("longnameA\\*.*")), at("LONGNA~2\\*.*"));
}

TEST_F(HostSafety, AReplacedSubdirectoryIsRefusedAndNothingChanges) {
    make_dir("work");
    make_dir("work/sub");
    make_dir("elsewhere");
    make_file("elsewhere/private.txt");
    ASSERT_EQ(chdir(host("work").c_str()), 0);
    ASSERT_FALSE(find_all(dos, "*.*").empty());
    struct Case {
        const char* how;
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"by a link", [&] { make_link(host("elsewhere"), "work/sub"); }},
        {"by another directory", [&] { make_dir("work/sub"); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(rename(host("work/sub").c_str(), host("work/gone").c_str()), 0) << c.how;
        c.replace();
        EXPECT_EQ(dos.change_directory(at("WORK\\SUB").c_str()), 3) << c.how;
        EXPECT_EQ(error(), "changed since it was listed") << c.how;
        EXPECT_EQ(cwd_now(), host("work")) << c.how;
        // Back as it was listed: entered.
        ASSERT_EQ(std::filesystem::remove(host("work/sub")), true) << c.how;
        ASSERT_EQ(rename(host("work/gone").c_str(), host("work/sub").c_str()), 0) << c.how;
    }
    EXPECT_EQ(dos.change_directory(at("WORK\\SUB").c_str()), 0);
    EXPECT_EQ(cwd_now(), host("work/sub"));
}

TEST_F(HostSafety, TheFirstListedDirectoryIsReturnedToThroughItsHandle) {
    make_dir("first");
    make_dir("first/inner");
    ASSERT_EQ(chdir(host("first").c_str()), 0);
    ASSERT_FALSE(find_all(dos, "*.*").empty());
    ASSERT_EQ(dos.change_directory(at("FIRST\\INNER").c_str()), 0);
    ASSERT_FALSE(find_all(dos, "*.*").empty());
    // The first listed directory moves away and another takes its name.
    ASSERT_EQ(rename(host("first").c_str(), host("moved").c_str()), 0);
    make_dir("first");
    ASSERT_EQ(dos.change_directory(at("FIRST").c_str()), 0);
    EXPECT_EQ(cwd_now(), host("moved"));
}

TEST_F(HostSafety, AViewerStartsOnlyOnThePathChecked) {
    make_dir("bin");
    make_script("bin/oclo", "echo \"$1\" > " + host("ran") + "\n");
    put_first_on_path("bin");
    make_dir("docs");
    make_file("docs/notes.txt", "listed");
    ASSERT_EQ(chdir(host("docs").c_str()), 0);
    ASSERT_FALSE(find_all(dos, "*.*").empty());
    const std::string line = "oclo " + at("DOCS\\NOTES.TXT");
    EXPECT_EQ(dos.run_command(line.c_str()), 0);
    EXPECT_EQ(contents("ran"), host("docs/notes.txt") + "\n");
    // The listed directory is renamed and a look-alike put in its place: the path would
    // lead to another file, so the viewer is not started.
    ASSERT_EQ(unlink(host("ran").c_str()), 0);
    ASSERT_EQ(rename(host("docs").c_str(), host("old").c_str()), 0);
    make_dir("docs");
    make_file("docs/notes.txt", "planted");
    EXPECT_NE(dos.run_command(line.c_str()), 0);
    EXPECT_FALSE(exists("ran"));
    EXPECT_EQ(error(), "changed since it was listed");
}

TEST_F(HostSafety, FailuresSayWhy) {
    make_file("locked.txt", "x", 0444);
    make_file("plain.txt", "x");
    make_dir("dir");
    list_fixture();
    struct Case {
        const char* what;
        std::function<int()> call;
        std::string why;
    };
    char buffer[12];
    const Case cases[] = {
        {"delete read-only", [&] { return dos.delete_file(at("LOCKED.TXT").c_str()); },
         "Read-only file"},
        {"delete a directory", [&] { return dos.delete_file(at("DIR").c_str()); }, "Access denied"},
        {"delete a missing file", [&] { return dos.delete_file(at("NOSUCH.TXT").c_str()); },
         "File not found"},
        {"full path too long",
         [&] { return dos.full_path(at("*.*").c_str(), buffer, sizeof buffer); }, "Path too long"},
        {"directory changed", [&] { return dos.change_directory(at("PLAIN.TXT").c_str()); },
         "Not a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.call(), 0) << c.what;
        EXPECT_EQ(error(), c.why) << c.what;
    }
    ASSERT_EQ(unlink(host("plain.txt").c_str()), 0);
    make_file("plain.txt", "new");
    uint16_t attributes = 0;
    EXPECT_NE(dos.get_attributes(at("PLAIN.TXT").c_str(), attributes), 0);
    EXPECT_EQ(error(), "changed since it was listed");
    EXPECT_NE(dos.set_attributes(at("PLAIN.TXT").c_str(), attr_read_only), 0);
    EXPECT_EQ(error(), "changed since it was listed");
    EXPECT_EQ(mode_of("plain.txt"), 0644u);
}

TEST_F(HostSafety, TheSettingsFileIsReadOnlyWhenRegular) {
    make_file("real.txt", "7\n14\n");
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0644), 0);
    make_link(host("real.txt"), "to_real");
    make_link(host("pipe"), "to_pipe");
    make_link("/dev/zero", "to_dev");
    char text[64];
    EXPECT_EQ(dos.read_text_file("to_real", text, sizeof text), 5);
    EXPECT_STREQ(text, "7\n14\n");
    for (const char* name : {"pipe", "to_pipe", "to_dev"})
        EXPECT_EQ(dos.read_text_file(name, text, sizeof text), -1) << name;
    // Nobody opened the pipe for reading: a writer that needs a reader is refused.
    const int w = open(host("pipe").c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(errno, ENXIO);
    if (w >= 0) close(w);
}

TEST_F(HostSafety, FindNextExaminesEachEntryWhenItGetsThere) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) make_file(name, name);
    FindRecord r;
    ASSERT_EQ(dos.find_first(at("*.TXT").c_str(), 0x17, r), 0);
    std::vector<std::string> seen{r.find_name};
    ASSERT_NE(seen[0], "D.TXT") << "the directory order put d.txt first";
    // The rest removed or changed before find next reaches them: the removed ones are
    // skipped, the changed one shows its size now.
    const std::vector<std::string> all = {"A.TXT", "B.TXT", "C.TXT", "D.TXT"};
    for (const std::string& name : all) {
        if (name == seen[0] || name == "D.TXT") continue;
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
        ASSERT_EQ(unlink(host(lower).c_str()), 0);
    }
    make_file("d.txt", "longer text");
    while (dos.find_next(r) == 0) {
        seen.emplace_back(r.find_name);
        if (seen.back() == "D.TXT") {
            EXPECT_EQ(r.find_size, 11u);
        }
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(HostSafety, APlainNameIsFoundAloneUnderTheNameAWholeListingGives) {
    make_dir("sub");
    for (int i = 0; i < 30; ++i) make_file("sub/long name " + std::to_string(i) + ".text");
    make_file("sub/LONGNA~3.TEX");
    struct Case {
        std::string typed;
        std::string found;
        uint8_t attrib;
    };
    const Case cases[] = {
        {at("SUB\\."), ".", attr_directory},
        {at("SUB\\.."), "..", attr_directory},
        {at("SUB\\long name 7.text"), "", attr_archive},
        {at("SUB\\LONG NAME 12.TEXT"), "", attr_archive},
        {at("SUB\\longna~3.tex"), "LONGNA~3.TEX", attr_archive},
    };
    // A fresh program for each, so that nothing was given before.
    std::vector<std::string> whole;
    {
        MemoryConsole c;
        HostDos fresh(c);
        whole = find_names(fresh, at("SUB\\*.*"));
    }
    for (const Case& c : cases) {
        MemoryConsole mc;
        HostDos fresh(mc);
        const std::vector<FindRecord> got = find_all(fresh, c.typed);
        ASSERT_EQ(got.size(), 1u) << c.typed;
        EXPECT_EQ(got[0].find_attrib, c.attrib) << c.typed;
        const std::string name = got[0].find_name;
        if (!c.found.empty()) {
            EXPECT_EQ(name, c.found) << c.typed;
        }
        // The name given alone is the one the whole listing gives, and stays for the run.
        EXPECT_NE(std::find(whole.begin(), whole.end(), name), whole.end()) << c.typed;
        const std::vector<std::string> listed = find_names(fresh, at("SUB\\*.*"));
        EXPECT_EQ(listed, whole) << c.typed;
    }
}

TEST_F(HostSafety, TemporaryNamesDifferFromRunToRun) {
    // Two writers at once, in one process: their temporary names differ.
    const TextHandle a = dos.open_text_write("one.txt");
    const TextHandle b = dos.open_text_write("two.txt");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::vector<std::string> temps = leftovers();
    ASSERT_EQ(temps.size(), 2u);
    EXPECT_NE(temps[0].substr(temps[0].rfind('-')), temps[1].substr(temps[1].rfind('-')));
    EXPECT_EQ(dos.close_text(a), 0);
    EXPECT_EQ(dos.close_text(b), 0);
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace
}  // namespace velk::testing
