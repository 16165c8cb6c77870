// DOS wildcard matching over the 8+3 field form: a table of patterns and names; the find
// attribute mask: a table of attributes and masks.
#include "platform/dos_match.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"

namespace velk {
namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(DosMatch, Table) {
    const MatchCase cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        // Without a dot, or ending with one, the extension field is blank.
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"*", ".", true},
        // Upper-cased on both sides.
        {"readme.txt", "README.TXT", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.TXT", "NOTES.TX", false},
        {"*.TXT", "NOTES.TXTX", true},  // an extension field holds three characters
        // '*' fills its field; what follows it in the same field is ignored.
        {"R*ME.TXT", "README.TXT", true},
        {"R*ME.TXT", "RANDOM.TXT", true},
        {"*ME.TXT", "ANYTHING.TXT", true},
        {"A*.T*X", "ABC.TQQ", true},
        {"A*.T*X", "BBC.TQQ", false},
        // '?' matches any character, the blank padding included.
        {"READ?E.TXT", "README.TXT", true},
        {"README?.TXT", "README.TXT", true},
        {"????????.???", "A.B", true},
        {"????????.???", "A", true},
        {"?.TXT", "AB.TXT", false},
        {"A?", "A", true},
        {"A?", "AB.C", false},
        {"*.?", "X.", true},
        {"*.?", "X.AB", false},
        {"*.??", "X.A", true},
        // A pattern longer than its fields is cut to them.
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},
        {"*.TXTX", "A.TXT", true},
        // Exact names.
        {"A.B", "A.B", true},
        {"A.B", "A.C", false},
        {"A", "A.B", false},
        {"~1", "~1", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(dos_match(c.pattern, c.name), c.matches) << c.pattern << " on " << c.name;
}

TEST(DosMatch, FieldForm) {
    const auto text = [](std::string_view s) {
        const FcbName f = fcb_form(s);
        return std::string(f.begin(), f.end());
    };
    EXPECT_EQ(text("readme.txt"), "README  TXT");
    EXPECT_EQ(text("*.c"), "????????C  ");
    EXPECT_EQ(text("a*b.x*y"), "A???????X??");
    EXPECT_EQ(text("."), ".          ");
    EXPECT_EQ(text(".."), "..         ");
    EXPECT_EQ(text("ab."), "AB         ");
}

TEST(DosMatch, Wildcards) {
    EXPECT_TRUE(has_wildcards("*.*"));
    EXPECT_TRUE(has_wildcards("A?"));
    EXPECT_FALSE(has_wildcards("README.TXT"));
    EXPECT_FALSE(has_wildcards(""));
}

struct MaskCase {
    uint8_t attrib;
    uint8_t mask;
    bool admitted;
};

TEST(FindMask, SpecialEntriesNeedAllTheirBitsInTheMask) {
    const MaskCase cases[] = {
        // Plain files (read-only and archive do not count) are always found.
        {0, 0, true},
        {attr_archive | attr_read_only, 0, true},
        {attr_archive, attr_directory, true},
        // Each of hidden, system, directory and volume needs its own bit.
        {attr_hidden, 0, false},
        {attr_hidden, attr_hidden, true},
        {attr_system, attr_hidden, false},
        {attr_system, attr_system, true},
        {attr_directory, attr_hidden | attr_system, false},
        {attr_directory, attr_directory, true},
        {attr_volume, attr_hidden | attr_system | attr_directory, false},
        {attr_volume, attr_volume, true},
        // An entry with several needs all of them.
        {attr_hidden | attr_directory, attr_directory, false},
        {attr_hidden | attr_directory, attr_hidden | attr_directory, true},
        {attr_hidden | attr_system | attr_read_only, attr_hidden | attr_system, true},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(find_mask_admits(c.attrib, c.mask), c.admitted)
            << "attributes " << int(c.attrib) << " mask " << int(c.mask);
}

}  // namespace
}  // namespace velk
