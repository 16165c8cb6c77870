// What the host tells about an entry: a Linux name as the terminal shows text in the user's
// locale (no byte of it can act on the terminal), permissions as ls -l writes them, and the
// lines of a file, a symbolic link and "..", found through the listing and refused for an
// entry that changed since it was listed.
#include "platform/host/host_entry_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <map>

#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

struct Locale {
    explicit Locale(const char* name) { ok = std::setlocale(LC_CTYPE, name) != nullptr; }
    ~Locale() { std::setlocale(LC_CTYPE, "C"); }
    bool ok = false;
};

TEST(ShownHostText, NamesAsTheTerminalShowsThemInTheLocale) {
    struct Case {
        const char* bytes;
        const char* on_utf8;
        const char* on_c;
    };
    const Case cases[] = {
        {"my file.txt", "my file.txt", "my file.txt"},
        {"caf\xC3\xA9", "caf\xC3\xA9", "caf\\303\\251"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "\\346\\227\\245\\346\\234\\254"},
        {"esc\x1B[31mred", "esc\\033[31mred", "esc\\033[31mred"},
        {"tab\there\n", "tab\\011here\\012", "tab\\011here\\012"},
        {"del\x7F", "del\\177", "del\\177"},
        {"bad\xFF\xC3", "bad\\377\\303", "bad\\377\\303"},  // invalid, then cut short
        {"c1\xC2\x85", "c1\\302\\205", "c1\\302\\205"},     // a control character of two bytes
        {"back\\slash", "back\\slash", "back\\slash"},
    };
    for (const char* locale : {"C.UTF-8", "C"}) {
        Locale in(locale);
        ASSERT_TRUE(in.ok) << locale;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.on_c);
            EXPECT_EQ(shown_host_text(c.bytes), std::string(locale) == "C" ? c.on_c : c.on_utf8);
        }
    }
}

TEST(ShownHostText, PermissionsAsLsWritesThem) {
    const std::pair<unsigned, const char*> cases[] = {
        {S_IFREG | 0644, "-rw-r--r--"},  {S_IFDIR | 0755, "drwxr-xr-x"},
        {S_IFLNK | 0777, "lrwxrwxrwx"},  {S_IFREG | 04755, "-rwsr-xr-x"},
        {S_IFREG | 02644, "-rw-r-Sr--"}, {S_IFDIR | 01777, "drwxrwxrwt"},
        {S_IFDIR | 01776, "drwxrwxrwT"}, {S_IFCHR | 0620, "crw--w----"},
        {S_IFBLK | 0660, "brw-rw----"},  {S_IFIFO | 0600, "prw-------"},
        {S_IFSOCK | 0755, "srwxr-xr-x"}, {S_IFREG | 0, "----------"},
    };
    for (auto [mode, text] : cases) EXPECT_EQ(mode_text(mode), text) << text;
}

using HostEntryInfo = HostDirTest;

std::map<std::string, std::string> lines_of(const EntryInfo& info) {
    std::map<std::string, std::string> lines;
    for (std::size_t i = 0; i < info.count; ++i) lines[info.lines[i].label] = info.lines[i].text;
    return lines;
}

// The user's character set for the run of a test: LC_ALL in the environment, as a user's
// terminal session sets it.
struct UserLocale {
    explicit UserLocale(const char* name) {
        if (const char* was = std::getenv("LC_ALL")) before = was, had = true;
        setenv("LC_ALL", name, 1);
    }
    ~UserLocale() {
        if (had)
            setenv("LC_ALL", before.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    std::string before;
    bool had = false;
};

TEST_F(HostEntryInfo, AFileALinkAndTheParentThroughTheListing) {
    const UserLocale user("C.UTF-8");
    make_file("caf\xC3\xA9 \x1B.txt", "12345", 0640);
    ASSERT_EQ(truncate(host("caf\xC3\xA9 \x1B.txt").c_str(), 1 << 20), 0);  // sparse: 1 MiB
    make_link("caf\xC3\xA9 \x1B.txt", "link");
    list_fixture();
    const std::vector<std::string> names = find_names(dos, at("*.*"));
    std::string alias;
    for (const std::string& n : names)
        if (n != "." && n != ".." && n != "LINK") alias = n;
    ASSERT_FALSE(alias.empty());

    EntryInfo info;
    ASSERT_EQ(dos.entry_info(at(alias).c_str(), info), 0);
    auto lines = lines_of(info);
    EXPECT_EQ(info.lines[0].fit, InfoFit::wrap);
    EXPECT_EQ(lines["Name"], "caf\xC3\xA9 \\033.txt");
    EXPECT_EQ(lines["Path"], root + "/caf\xC3\xA9 \\033.txt");
    EXPECT_EQ(lines["Type"], "file");
    EXPECT_EQ(lines["Size"], "1048576 bytes");
    struct stat st {};
    ASSERT_EQ(lstat(host("caf\xC3\xA9 \x1B.txt").c_str(), &st), 0);
    const unsigned long long blocks = static_cast<unsigned long long>(st.st_blocks);
    EXPECT_EQ(lines["Allocated"], std::to_string(blocks * 512) + " bytes (" +
                                      std::to_string(blocks) + " blocks of 512 bytes)");
    EXPECT_EQ(lines["Permissions"], "-rw-r-----");
    EXPECT_EQ(lines["Owner"].empty(), false);
    char when[32];
    tm local{};
    localtime_r(&st.st_mtim.tv_sec, &local);
    strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(lines["Modified"], when);
    EXPECT_EQ(lines.count("Link target"), 0u);

    ASSERT_EQ(dos.entry_info(at("LINK").c_str(), info), 0);
    lines = lines_of(info);
    EXPECT_EQ(lines["Type"], "symbolic link");
    EXPECT_EQ(lines["Link target"], "caf\xC3\xA9 \\033.txt");
    EXPECT_EQ(lines["Permissions"].substr(0, 1), "l");
    EXPECT_EQ(lines["Size"], std::to_string(std::string("caf\xC3\xA9 \x1B.txt").size()) + " bytes");

    ASSERT_EQ(dos.entry_info(at("..").c_str(), info), 0);
    lines = lines_of(info);
    EXPECT_EQ(lines["Name"], "..");
    EXPECT_EQ(lines["Path"], "/tmp");
    EXPECT_EQ(lines["Type"], "directory");
    // The program's own locale is left as it was.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

// Under the C locale of a user's session, a byte from 80h up is no character: escaped.
TEST_F(HostEntryInfo, UnderTheCLocaleEveryByteFromEightyUpIsEscaped) {
    const UserLocale user("C");
    make_file("caf\xC3\xA9");
    list_fixture();
    std::string alias;
    for (const std::string& n : find_names(dos, at("*.*")))
        if (n != "." && n != "..") alias = n;
    EntryInfo info;
    ASSERT_EQ(dos.entry_info(at(alias).c_str(), info), 0);
    EXPECT_EQ(lines_of(info)["Name"], "caf\\303\\251");
}

TEST_F(HostEntryInfo, AnEntryReplacedSinceTheListingIsRefused) {
    make_file("notes.txt", "old");
    list_fixture();
    ASSERT_EQ(rename(host("notes.txt").c_str(), host("gone.txt").c_str()), 0);
    make_file("notes.txt", "another file of the same name");
    EntryInfo info;
    EXPECT_NE(dos.entry_info(at("NOTES.TXT").c_str(), info), 0);
    EXPECT_NE(dos.entry_info(at("NOSUCH.TXT").c_str(), info), 0);
}

}  // namespace
}  // namespace velk::testing
