// Drive C: over the host root: DOS paths resolved to host names (exact, by case, by short
// name, either separator, '.' and '..'), the DOS form of directories, and paths that do not
// fit their buffers.
#include <unistd.h>

#include <cstring>

#include "platform/dos_path.h"
#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

using HostPaths = HostDirTest;

std::string cwd_now() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

TEST_F(HostPaths, CurrentDirectoryInDosForm) {
    char buffer[path_max];
    ASSERT_EQ(dos.current_directory(0, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), dos_root);
    ASSERT_EQ(dos.current_directory(3, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), dos_root);
    EXPECT_NE(dos.current_directory(1, buffer, sizeof buffer), 0);
    EXPECT_NE(dos.current_directory(4, buffer, sizeof buffer), 0);
    make_dir("My Files");
    ASSERT_EQ(chdir(host("My Files").c_str()), 0);
    ASSERT_EQ(dos.current_directory(0, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), dos_root + "\\MYFILE~1");
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(dos.current_directory(0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\");
    EXPECT_EQ(dos.current_drive(), 3);
}

TEST_F(HostPaths, ChangeDirectoryResolvesEachComponent) {
    make_dir("Sub Dir");
    make_dir("Sub Dir/inner");
    make_dir("plain");
    make_file("file.txt");
    struct Case {
        std::string path;
        std::string lands_in;  // host path, relative to the fixture
    };
    const Case cases[] = {
        {at("plain"), "plain"},
        {at("PLAIN"), "plain"},
        {at("Sub Dir"), "Sub Dir"},
        {at("SUBDIR~1"), "Sub Dir"},
        {at("subdir~1\\INNER"), "Sub Dir/inner"},
        {"C:/tmp/" + root.substr(5) + "/subdir~1/inner", "Sub Dir/inner"},
        {at("SUBDIR~1/INNER\\..\\.\\..\\plain\\"), "plain"},
        {"plain", "plain"},
        {".\\SUBDIR~1\\inner", "Sub Dir/inner"},
        {"c:plain", "plain"},
        {"..\\" + root.substr(5) + "\\plain", "plain"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(root.c_str()), 0);
        EXPECT_EQ(dos.change_directory(c.path.c_str()), 0) << c.path;
        EXPECT_EQ(cwd_now(), host(c.lands_in)) << c.path;
    }
    ASSERT_EQ(chdir(root.c_str()), 0);
    for (const char* bad : {"nosuch", "file.txt", "A:\\", "D:plain", "SUBDIR~2", "Sub*", ""}) {
        EXPECT_NE(dos.change_directory(bad), 0) << bad;
        EXPECT_EQ(cwd_now(), root) << bad;
    }
    // '..' of the root is the root.
    EXPECT_EQ(dos.change_directory("\\..\\..\\tmp"), 0);
    EXPECT_EQ(cwd_now(), "/tmp");
}

TEST_F(HostPaths, ExactNameBeforeCaseBeforeShortName) {
    make_dir("Data");
    make_dir("DATA");
    make_dir("datax");
    make_dir("data files");
    ASSERT_EQ(dos.change_directory("Data"), 0);
    EXPECT_EQ(cwd_now(), host("Data"));
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Ignoring case, the first in byte order: "DATA" before "Data".
    ASSERT_EQ(dos.change_directory("data"), 0);
    EXPECT_EQ(cwd_now(), host("DATA"));
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Data and DATA both take aliases (DATA~1, DATA~2); "data files" is DATAFI~1.
    ASSERT_EQ(dos.change_directory("DATAFI~1"), 0);
    EXPECT_EQ(cwd_now(), host("data files"));
}

TEST_F(HostPaths, FullPath) {
    make_dir("Long Directory");
    make_file("Long Directory/Some Notes.text");
    struct Case {
        const char* typed;
        std::string full;
    };
    const Case cases[] = {
        {"*.*", dos_root + "\\*.*"},
        {"", ""},
        {"Long Directory\\*.txt", dos_root + "\\LONGDI~1\\*.TXT"},
        {"longdi~1/Some Notes.text", dos_root + "\\LONGDI~1\\SOMENO~1.TEX"},
        {"LONGDI~1\\..\\new.lst", dos_root + "\\NEW.LST"},
        {"..", "C:\\TMP"},
        {"\\", "C:\\"},
        {"C:\\TMP\\.", "C:\\TMP"},
    };
    for (const Case& c : cases) {
        char buffer[path_max] = "junk";
        const int rc = dos.full_path(c.typed, buffer, sizeof buffer);
        if (c.full.empty()) {
            EXPECT_NE(rc, 0) << c.typed;
            continue;
        }
        EXPECT_EQ(rc, 0) << c.typed;
        EXPECT_EQ(std::string(buffer), c.full) << c.typed;
    }
    char buffer[path_max];
    EXPECT_NE(dos.full_path("B:\\*.*", buffer, sizeof buffer), 0);
    EXPECT_NE(dos.full_path("nosuchdir\\*.*", buffer, sizeof buffer), 0);
}

TEST_F(HostPaths, TheListedDirectoryKeepsItsListedNameInFullPaths) {
    make_dir("sub");
    ASSERT_EQ(chdir(host("sub").c_str()), 0);
    FindRecord record{};
    ASSERT_EQ(dos.find_first("*.*", 0x17, record), 0);
    // A case twin arrives: the listed directory keeps the name it was listed under for the
    // whole run, by whatever route it is named, and the twin gets an alias.
    make_dir("SUB");
    char buffer[path_max];
    for (const char* typed : {"*.*", "..\\sub\\*.*"}) {
        ASSERT_EQ(dos.full_path(typed, buffer, sizeof buffer), 0) << typed;
        EXPECT_EQ(std::string(buffer), at("SUB\\*.*")) << typed;
    }
    ASSERT_EQ(dos.full_path(".", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), at("SUB"));
    // SUB is the given name of "sub" now, even typed where the host name SUB exists; the
    // twin is SUB~1.
    ASSERT_EQ(dos.full_path("..\\SUB\\*.*", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), at("SUB\\*.*"));
    ASSERT_EQ(dos.full_path("..\\SUB~1\\*.*", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), at("SUB~1\\*.*"));
    ASSERT_EQ(dos.change_directory("..\\SUB~1"), 0);
    EXPECT_EQ(cwd_now(), host("SUB"));
    // Listed again, the directory keeps its name.
    ASSERT_EQ(dos.change_directory("..\\SUB"), 0);
    EXPECT_EQ(cwd_now(), host("sub"));
    ASSERT_EQ(dos.find_first("*.*", 0x17, record), 0);
    ASSERT_EQ(dos.full_path("*.*", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), at("SUB\\*.*"));
}

TEST_F(HostPaths, APathThatDoesNotFitFailsInsteadOfBeingCut) {
    std::string rel;
    for (int i = 0; i < 12; ++i) {
        rel += (i ? "/" : "") + std::string("dir") + std::to_string(10000 + i);
        make_dir(rel);
    }
    ASSERT_EQ(chdir(host(rel).c_str()), 0);
    // The DOS form is well over 107 characters.
    std::string expected = dos_root;
    for (int i = 0; i < 12; ++i) expected += "\\DIR" + std::to_string(10000 + i);
    ASSERT_GT(expected.size(), 107u);

    char start[80];
    EXPECT_NE(dos.current_directory(0, start, sizeof start), 0);
    char buffer[path_max];
    EXPECT_NE(dos.current_directory(0, buffer, sizeof buffer), 0);
    // Full path fails too, and gives the first 107 characters for display.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_NE(dos.full_path("*.*", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), (expected + "\\*.*").substr(0, 107));
    // With room enough, the whole path.
    char wide[400];
    ASSERT_EQ(dos.current_directory(0, wide, sizeof wide), 0);
    EXPECT_EQ(std::string(wide), expected);
    // A change of directory is not limited by the buffers of the other services.
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::string typed = rel;
    for (char& c : typed)
        if (c == '/') c = '\\';
    EXPECT_EQ(dos.change_directory(typed.c_str()), 0);
    EXPECT_EQ(cwd_now(), host(rel));
}

TEST(DosPathText, ParseAndSplit) {
    const DosPath p = parse_dos_path("c:\\dos//sub\\.\\..\\x");
    EXPECT_EQ(p.drive, 'C');
    EXPECT_TRUE(p.absolute);
    EXPECT_EQ(p.parts, (std::vector<std::string_view>{"dos", "sub", ".", "..", "x"}));
    const DosPath r = parse_dos_path("a:rel/x");
    EXPECT_EQ(r.drive, 'A');
    EXPECT_FALSE(r.absolute);
    EXPECT_EQ(parse_dos_path("/").parts.size(), 0u);
    EXPECT_TRUE(parse_dos_path("/").absolute);
    const SplitPath s = split_last_component("C:\\DOS/*.*");
    EXPECT_EQ(s.directory, "C:\\DOS/");
    EXPECT_EQ(s.last, "*.*");
    EXPECT_EQ(split_last_component("C:x").directory, "C:");
    EXPECT_EQ(split_last_component("C:x").last, "x");
    EXPECT_EQ(apply_dots({"A", "B"}, {"..", "..", "..", "C", "."}), std::vector<std::string>{"C"});
    EXPECT_EQ(join_dos_path('C', {}), "C:\\");
    EXPECT_EQ(join_dos_path('C', {"A", "B"}), "C:\\A\\B");
}

}  // namespace
}  // namespace velk::testing
