// The short-name maker over a directory's host names, and the lookup of a typed component
// by exact name, by case and by short name.
#include "platform/host/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velk {
namespace {

std::string short_name_alone(const std::string& host) { return make_short_names({host})[0]; }

TEST(ShortNames, NameAloneInItsDirectory) {
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {".", "."},
        {"..", ".."},
        {"readme.txt", "README.TXT"},
        {"README", "README"},
        {"a", "A"},
        {"12345678.123", "12345678.123"},
        {"$%'-_@~`.!()", "$%'-_@~`.!()"},
        {"{}^#&", "{}^#&"},
        {"x.c", "X.C"},
        // Too long, or not 8.3 in shape.
        {"longfilename.txt", "LONGFI~1.TXT"},
        {"readme.html", "README~1.HTM"},
        {"123456789", "123456~1"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"a.b.c", "AB~1.C"},
        {"name.", "NAME~1"},
        // Spaces are dropped, leading dots too.
        {"My Files", "MYFILE~1"},
        {"a b.txt", "AB~1.TXT"},
        {".profile", "PROFIL~1"},
        {"..hidden.rc", "HIDDEN~1.RC"},
        {" .bashrc", "BASHRC~1"},
        // Invalid bytes become '_': punctuation, control bytes, non-ASCII.
        {"a+b.txt", "A_B~1.TXT"},
        {"tab\there", "TAB_HE~1"},
        {"bell\a.txt", "BELL_~1.TXT"},
        {"caf\xc3\xa9.txt", "CAF__~1.TXT"},
        {"\x1b[31m", "__31M~1"},
        {"x.t\x01t", "X~1.T_T"},
        {"[x]=y;z,", "_X__Y_~1"},
        // Nothing left but the tail.
        {"...", "~1"},
    };
    for (const Case& c : cases) EXPECT_EQ(short_name_alone(c.host), c.dos) << c.host;
}

TEST(ShortNames, EveryAliasIsAValidShortNameWithoutControlBytes) {
    const std::vector<std::string> hosts = {
        "\x7f\x80\xff", "a\nb", "\r", " ", "~", ".~.~", "a..........b", "   x   .   y   "};
    for (const std::string& h : hosts) {
        const std::string dos = short_name_alone(h);
        EXPECT_TRUE(is_valid_short_name(dos)) << dos;
        for (char c : dos)
            EXPECT_TRUE(c == '.' || is_dos_name_char(static_cast<unsigned char>(c))) << dos;
    }
}

TEST(ShortNames, CaseCollisionsAllGetAliasesInByteOrder) {
    // Byte order puts the upper-case names first.
    const std::vector<std::string> hosts = {"readme.txt", "README.TXT", "Readme.txt"};
    EXPECT_EQ(make_short_names(hosts),
              (std::vector<std::string>{"README~3.TXT", "README~1.TXT", "README~2.TXT"}));
}

TEST(ShortNames, AliasNeverEqualsAnotherNameOfTheDirectory) {
    // MYFILE~1 is a real name here, so "My File" takes the next tail; the lower-case host
    // name myfile~2 blocks that one too, ignoring case.
    const std::vector<std::string> hosts = {"My File", "MYFILE~1", "myfile~2"};
    EXPECT_EQ(make_short_names(hosts),
              (std::vector<std::string>{"MYFILE~3", "MYFILE~1", "MYFILE~2"}));
}

TEST(ShortNames, TailsPastNineShortenTheBase) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "longname%02d.text", i);
        hosts.push_back(name);
    }
    const std::vector<std::string> dos = make_short_names(hosts);
    EXPECT_EQ(dos[0], "LONGNA~1.TEX");
    EXPECT_EQ(dos[8], "LONGNA~9.TEX");
    EXPECT_EQ(dos[9], "LONGN~10.TEX");
    EXPECT_EQ(dos[11], "LONGN~12.TEX");
}

TEST(ShortNames, TailsDependOnTheNamesNotOnTheirOrder) {
    std::vector<std::string> hosts = {"Long Name B.txt", "Long Name A.txt", "zz",  "Long Name C",
                                      "long name a.txt", ".config",         "x y", "X Y"};
    const std::vector<std::string> first = make_short_names(hosts);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < hosts.size(); ++i) pairs.emplace_back(hosts[i], first[i]);
    std::reverse(hosts.begin(), hosts.end());
    std::rotate(hosts.begin(), hosts.begin() + 3, hosts.end());
    const std::vector<std::string> again = make_short_names(hosts);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const auto it = std::find_if(pairs.begin(), pairs.end(),
                                     [&](const auto& p) { return p.first == hosts[i]; });
        EXPECT_EQ(again[i], it->second) << hosts[i];
    }
    // And they are unique, ignoring case.
    std::vector<std::string> sorted = first;
    for (std::string& s : sorted) s = upper_ascii(s);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(ShortNames, ValidShortNames) {
    EXPECT_TRUE(is_valid_short_name("A"));
    EXPECT_TRUE(is_valid_short_name("ABCDEFGH.IJK"));
    EXPECT_FALSE(is_valid_short_name(""));
    EXPECT_FALSE(is_valid_short_name(".A"));
    EXPECT_FALSE(is_valid_short_name("A."));
    EXPECT_FALSE(is_valid_short_name("ABCDEFGHI"));
    EXPECT_FALSE(is_valid_short_name("A.BCDE"));
    EXPECT_FALSE(is_valid_short_name("A.B.C"));
    EXPECT_FALSE(is_valid_short_name("readme.txt"));  // lower case is not a DOS name
    EXPECT_FALSE(is_valid_short_name("A B"));
}

TEST(ShortNames, ComponentLookupOrder) {
    const std::vector<std::string> hosts = {"Notes.TXT", "notes.txt", "NOTES.txt", "My Long Name",
                                            "other"};
    const std::vector<std::string> dos = make_short_names(hosts);
    // Exact name first.
    EXPECT_EQ(find_component("notes.txt", hosts, dos), 1u);
    // Ignoring case, the first in byte order.
    EXPECT_EQ(find_component("NOTES.TXT", hosts, dos), 2u);
    // By short name, in any case.
    EXPECT_EQ(find_component("MYLONG~1", hosts, dos), 3u);
    EXPECT_EQ(find_component("mylong~1", hosts, dos), 3u);
    EXPECT_EQ(find_component("OTHER", hosts, dos), 4u);
    EXPECT_EQ(find_component("missing", hosts, dos), no_component);
    // Entries marked as gone no longer count.
    const std::vector<bool> gone = {false, false, true, false, false};
    EXPECT_EQ(find_component("NOTES.TXT", hosts, dos, gone), 0u);
}

}  // namespace
}  // namespace velk
