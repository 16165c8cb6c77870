// Find first and find next over real directories: the order, the attribute mask, the
// properties of the kinds of host entries, packed dates, big files, and a directory that the
// user cannot read.
#include <grp.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/host/short_names.h"
#include "tests/platform/host/host_fixture.h"
#include "tests/support/as_nobody.h"

namespace velk::testing {
namespace {

using Names = std::vector<std::string>;

// Uses lutimes, which sets the time on a symbolic link itself and not on what it points to.
// LinksShowTheirTargetsDate depends on that to give a link and its target different dates.
void set_mtime(const std::string& path, time_t when) {
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
}

// Turns a local calendar time into a time_t through mktime, so the expected packed fields hold in
// whatever time zone the tests run.
time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies on that date; a fixed 0 would move
    // summer times by an hour in zones that have it.
    t.tm_isdst = -1;
    return mktime(&t);
}

using HostFind = HostDirTest;

TEST_F(HostFind, DotsFirstThenDirectoryOrder) {
    make_file("b.txt");
    make_file("a.txt");
    make_dir("sub");
    // The host's own order, as readdir gives it.
    Names host_order;
    // The iterator leaves out "." and "..", so they are put in front by hand below. Upper-casing
    // alone gives the DOS names here because all three entries already fit 8.3.
    for (const auto& e : std::filesystem::directory_iterator(root))
        host_order.push_back(upper_ascii(e.path().filename().string()));
    Names expected = {".", ".."};
    expected.insert(expected.end(), host_order.begin(), host_order.end());
    EXPECT_EQ(find_names(dos, at("*.*")), expected);
    EXPECT_EQ(find_names(dos, "*.*"), expected);  // relative to the current directory
    // substr(5) drops the leading "/tmp/". This spelling also checks forward slashes and a
    // lower-case directory name.
    EXPECT_EQ(find_names(dos, "C:/tmp/" + root.substr(5) + "/*.*"), expected);
}

TEST_F(HostFind, WildcardsMatchTheShortNames) {
    make_file("readme.txt");
    make_file("Long File Name.text");
    make_file("noext");
    // The long name's extension is shortened to TEX, so "*.TXT" must return README.TXT alone.
    Names txt = find_names(dos, at("*.TXT"));
    EXPECT_EQ(txt, Names{"README.TXT"});
    Names tex = find_names(dos, at("LONG*.TEX"));
    EXPECT_EQ(tex, Names{"LONGFI~1.TEX"});
    // Without a dot the pattern matches only names that have no extension, and the two dot entries
    // count as such.
    Names bare = find_names(dos, at("*"));
    std::sort(bare.begin(), bare.end());
    EXPECT_EQ(bare, (Names{".", "..", "NOEXT"}));
    FindRecord r;
    // 0x17 is directory (0x10), system (0x04), hidden (0x02) and read-only (0x01) together, so the
    // mask cannot be why nothing is found.
    EXPECT_NE(dos.find_first(at("*.XYZ").c_str(), 0x17, r), 0);
}

TEST_F(HostFind, NameWithoutWildcardsFindsItsEntryByAnyOfItsNames) {
    make_file("Long File Name.text", "12345");
    for (const std::string& typed :
         {at("Long File Name.text"), at("LONG FILE NAME.TEXT"), at("longfi~1.tex")}) {
        const std::vector<FindRecord> found = find_all(dos, typed);
        ASSERT_EQ(found.size(), 1u) << typed;
        EXPECT_STREQ(found[0].find_name, "LONGFI~1.TEX");
        EXPECT_EQ(found[0].find_size, 5u);
    }
    // The tail has to match exactly: the only file with this stem holds ~1, so ~2 names nothing.
    EXPECT_TRUE(find_all(dos, at("LONGFI~2.TEX")).empty());
}

TEST_F(HostFind, TheRootHasNoDotEntries) {
    const Names names = find_names(dos, "C:\\*.*");
    // An empty listing would let both zero counts below pass without proving anything.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "TMP"), 1);
}

TEST_F(HostFind, OtherDrivesAreAbsent) {
    FindRecord r;
    EXPECT_NE(dos.find_first("A:\\*.*", 0x17, r), 0);
    // No backslash after the colon makes this relative to the drive's current directory, a
    // different form from the rooted "A:\\*.*" above.
    EXPECT_NE(dos.find_first("D:*.*", 0x17, r), 0);
    EXPECT_NE(dos.find_first(at("nosuchdir\\*.*").c_str(), 0x17, r), 0);
}

// Hidden, system and directory entries appear only when the mask has their bits. Read-only and
// archive bits filter nothing: LOCKED is listed even with mask 0x00.
TEST_F(HostFind, AttributeMask) {
    make_file("plain");
    make_file("locked", "", 0444);
    make_file(".hidden");
    make_dir("sub");
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0644), 0);
    const struct {
        uint8_t mask;
        Names names;
    } cases[] = {
        {0x00, {"LOCKED", "PLAIN"}},
        {0x01, {"LOCKED", "PLAIN"}},
        {0x20, {"LOCKED", "PLAIN"}},
        {0x02, {"HIDDEN~1", "LOCKED", "PLAIN"}},
        {0x04, {"LOCKED", "PIPE", "PLAIN"}},
        {0x10, {".", "..", "LOCKED", "PLAIN", "SUB"}},
        {0x17, {".", "..", "HIDDEN~1", "LOCKED", "PIPE", "PLAIN", "SUB"}},
    };
    for (const auto& c : cases) {
        Names names = find_names(dos, at("*.*"), c.mask);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << "mask " << int(c.mask);
    }
    // A hidden directory needs both bits.
    make_dir(".config");
    // The directory is made after the loop so that it does not add CONFIG~1 to the 0x17 row. Its
    // attributes are 0x12, and 0x10 alone lacks the hidden bit.
    Names dirs = find_names(dos, at("*.*"), 0x10);
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "CONFIG~1"), 0);
    Names both = find_names(dos, at("*.*"), 0x12);
    EXPECT_EQ(std::count(both.begin(), both.end(), "CONFIG~1"), 1);
}

TEST_F(HostFind, PropertiesOfTheKindsOfEntries) {
    make_file("file.txt", "hello");
    make_file("ro.txt", "abc", 0444);
    make_file(".dotfile", "x");
    make_dir("sub");
    make_dir("rodir", 0555);
    ASSERT_EQ(mkfifo(host("fifo").c_str(), 0644), 0);
    make_link("nowhere", "dangling");
    make_link("sub", "tosub");
    // TORO must report the target's 3 bytes and read-only bit, not the 6-character length of the
    // link text "ro.txt".
    make_link("ro.txt", "toro");
    struct Case {
        const char* name;
        uint8_t attrib;
        uint64_t size;
    };
    const Case cases[] = {
        {".", 0x10, 0},        {"..", 0x10, 0},    {"FILE.TXT", 0x20, 5}, {"RO.TXT", 0x21, 3},
        {"DOTFIL~1", 0x22, 1}, {"SUB", 0x10, 0},   {"RODIR", 0x11, 0},    {"FIFO", 0x04, 0},
        {"DANGLING", 0x04, 0}, {"TOSUB", 0x10, 0}, {"TORO", 0x21, 3},
    };
    const std::vector<FindRecord> all = find_all(dos, at("*.*"));
    // The loop below looks entries up by name and would miss an extra one; the count catches it:
    // nine entries made here plus the two dots.
    EXPECT_EQ(all.size(), std::size(cases));
    for (const Case& c : cases) {
        const FindRecord r = record_named(dos, at("*.*"), c.name);
        EXPECT_EQ(r.find_attrib, c.attrib) << c.name;
        EXPECT_EQ(r.find_size, c.size) << c.name;
    }
}

TEST_F(HostFind, LinksShowTheirTargetsDate) {
    make_file("target", "data");
    make_link("target", "link");
    set_mtime(host("target"), local_time(1999, 12, 31, 23, 59, 58));
    // Applied to the link itself, so a lookup that did not follow the link would report 2010.
    set_mtime(host("link"), local_time(2010, 6, 1, 12, 0, 0));
    const FindRecord r = record_named(dos, at("*.*"), "LINK");
    EXPECT_EQ(r.find_date, pack_date(1999, 12, 31));
    EXPECT_EQ(r.find_time, pack_time(23, 59, 58));
}

TEST_F(HostFind, DatesArePackedInLocalTimeAndClamped) {
    struct Case {
        time_t when;
        uint16_t date;
        uint16_t time;
    };
    // Seconds are stored halved, so odd ones round down: 31 becomes 15, which reads back as 30.
    // Clamping replaces the time as well as the date, so 23:59:59 in 1979 gives time 0.
    const Case cases[] = {
        {local_time(1993, 4, 15, 13, 45, 31), pack_date(1993, 4, 15), pack_time(13, 45, 30)},
        {local_time(1980, 1, 1, 0, 0, 0), pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {local_time(2107, 12, 31, 23, 59, 59), pack_date(2107, 12, 31), pack_time(23, 59, 58)},
        {local_time(2024, 2, 29, 6, 7, 9), pack_date(2024, 2, 29), pack_time(6, 7, 8)},
        // Before 1980, and before 1970, give 1980-01-01 00:00:00.
        {local_time(1979, 12, 31, 23, 59, 59), pack_date(1980, 1, 1), 0},
        {-86400L * 365 * 5, pack_date(1980, 1, 1), 0},
        // After 2107 the last time that can be packed.
        {local_time(2108, 1, 1, 0, 0, 0), pack_date(2107, 12, 31), pack_time(23, 59, 58)},
    };
    make_file("f");
    for (const Case& c : cases) {
        set_mtime(host("f"), c.when);
        const FindRecord r = record_named(dos, at("F"), "F");
        EXPECT_EQ(r.find_date, c.date) << c.when;
        EXPECT_EQ(r.find_time, c.time) << c.when;
    }
    // The fields themselves: years since 1980 in bits 15-9, month 8-5, day 4-0; hour 15-11,
    // minute 10-5, seconds halved 4-0.
    EXPECT_EQ(pack_date(1993, 4, 15), (13 << 9) | (4 << 5) | 15);
    EXPECT_EQ(pack_time(13, 45, 30), (13 << 11) | (45 << 5) | 15);
    // The largest date: 127 << 9 is 0xFE00, 12 << 5 is 0x180 and the day is 0x1F, which add up to
    // 0xFF9F.
    EXPECT_EQ(pack_date(2107, 12, 31), 0xFF9F);
}

TEST_F(HostFind, SizesPast4GiB) {
    // Cut to 32 bits this would read as 1 GiB + 123, so a narrow size field anywhere on the way
    // shows up.
    const uint64_t size = (5ull << 30) + 123;
    make_file("big.img");
    // Extending with truncate sets the length without writing 5 GiB of data.
    ASSERT_EQ(truncate(host("big.img").c_str(), static_cast<off_t>(size)), 0);
    EXPECT_EQ(record_named(dos, at("*.IMG"), "BIG.IMG").find_size, size);
    EXPECT_EQ(dos.file_length(at("BIG.IMG").c_str()), size);
}

TEST_F(HostFind, FindNextWalksOnlyTheLatestSnapshot) {
    make_file("one");
    make_file("two");
    FindRecord first, second;
    ASSERT_EQ(dos.find_first(at("*.*").c_str(), 0x17, first), 0);
    // Starting this search replaces the snapshot while the first still has entries left, so the
    // later failure of find_next(first) is not mere exhaustion.
    ASSERT_EQ(dos.find_first(at("ONE").c_str(), 0x17, second), 0);
    EXPECT_NE(dos.find_next(second), 0);
    // The earlier record's search state belongs to a snapshot that is gone.
    EXPECT_NE(dos.find_next(first), 0);
    FindRecord blank;
    // A record that no find_first has filled must be refused too.
    EXPECT_NE(dos.find_next(blank), 0);
}

TEST_F(HostFind, AnUnreadableDirectoryHoldsOnlyItsDotEntries) {
    make_dir("locked");
    make_file("locked/secret.txt");
    make_dir("locked/sub");
    make_dir("locked/Long Name");
    make_dir("noexec");
    make_file("noexec/a.txt", "text");
    ASSERT_EQ(chmod(host("locked").c_str(), 0111), 0);  // may be passed through, not read
    ASSERT_EQ(chmod(host("noexec").c_str(), 0444), 0);  // may be read, not passed through
    const std::string dir = dos_root;
    const std::string host_root = root;
    // Permission bits do not stop root, so the checks run through as_nobody with their own console
    // and HostDos. Results are gathered as text, split by bars, and compared afterwards.
    const std::string out = as_nobody([&] {
        MemoryConsole c;
        HostDos d(c);
        std::string text;
        for (const std::string& name : find_names(d, dir + "\\LOCKED\\*.*")) text += name + " ";
        text += "|";
        FindRecord r;
        // A name that cannot be listed is not found either.
        text +=
            d.find_first((dir + "\\LOCKED\\SECRET.TXT").c_str(), 0x17, r) == 0 ? "found" : "none";
        text += "|";
        // Below it, a plain 8.3 name keeps its upper-cased form; a long one cannot be named.
        char cwd[path_max] = "?";
        if (chdir((host_root + "/locked/sub").c_str()) == 0 &&
            d.current_directory(0, cwd, sizeof cwd) == 0)
            text += cwd;
        text += "|";
        // Relative to locked/sub, so it relies on the chdir just above having succeeded.
        if (chdir("../Long Name") == 0)
            text += d.current_directory(0, cwd, sizeof cwd) == 0 ? cwd : "fails";
        text += "|";
        // Names that can be read but not examined: attribute 0, size 0, 1980-01-01.
        for (const FindRecord& f : find_all(d, dir + "\\NOEXEC\\*.*"))
            text += std::string(f.find_name) + ":" + std::to_string(f.find_attrib) + ":" +
                    std::to_string(f.find_size) + ":" + std::to_string(f.find_date) + ":" +
                    std::to_string(f.find_time) + " ";
        return text;
    });
    // The file holds four bytes, yet size 0 is expected because its directory does not let it be
    // examined.
    const std::string unexamined = "A.TXT:0:0:" + std::to_string(pack_date(1980, 1, 1)) + ":0 ";
    // The last bar separates the fixed results, compared whole, from the NOEXEC listing, whose dot
    // entries carry dates that vary.
    const std::size_t bar = out.rfind('|');
    ASSERT_NE(bar, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, bar), ". .. |none|" + dir + "\\LOCKED\\SUB|fails");
    // '.' and '..' come first, then the name that could not be examined.
    const std::string listed = out.substr(bar + 1);
    EXPECT_EQ(listed.substr(0, 2), ".:");
    // 16 is the directory attribute 0x10 in decimal; the leading space ties the match to the start
    // of an entry.
    EXPECT_NE(listed.find(" ..:16:"), std::string::npos) << listed;
    // The sizes are unsigned: with a shorter listing the subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(listed.size(), unexamined.size());
    EXPECT_EQ(listed.substr(listed.size() - unexamined.size()), unexamined) << listed;
}

}  // namespace
}  // namespace velk::testing
