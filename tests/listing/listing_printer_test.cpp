// Printing: the name prn in any case, the page breaks with a header on every page, the extra
// empty line that ends a nearly full page, and the absence of form feeds in listing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "listing/listing_fixture.h"

namespace velk::testing {
namespace {

using ListingPrinter = ListingFixture;

// Returns one part more than there are separators, so a text that ends in one yields an empty last
// part: "a\fb\f" gives "a", "b" and "". An empty text gives a single empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        // When no separator is left, at is npos and the length is far too large; substr then stops
        // at the end of the text.
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// Counts the lines that start with four blanks and an E, as the names from add_numbered_files do.
// Header lines go on with V, F or P after the blanks and summary lines are indented by six, so
// neither is counted.
int entry_lines_in(const std::string& page) {
    int count = 0;
    for (const std::string& line : split(page, '\n'))
        if (line.rfind("    E", 0) == 0) ++count;
    return count;
}

TEST_F(ListingPrinter, PrnInAnyCaseGoesToThePrinter) {
    for (const char* name : {"prn", "PRN", "Prn", "pRn"}) {
        // Printer output gathers across writes and add_numbered_files appends to the table, so
        // both are emptied before each name.
        dos.printer.clear();
        p.table.entry_count = 0;
        add_numbered_files(2);
        type_name(name);
        write_listing(p, ListingPurpose::print);
        EXPECT_EQ(p.listing.print_to_printer, 0) << name;
        ASSERT_FALSE(dos.printer.empty()) << name;
        // The closing form feed ends the last page, even for a listing as short as this one.
        EXPECT_EQ(dos.printer.back(), '\f') << name;
        EXPECT_EQ(dos.printer.rfind(header_1993, 0), 0u) << name;
        EXPECT_FALSE(dos.exists(std::string("C:\\") + name)) << name;
    }
}

TEST_F(ListingPrinter, OtherNamesAreFilesWithoutPageBreaks) {
    // 60 entries are more than the 52 of a first printed page, so a page break applied to files by
    // mistake would show up here.
    add_numbered_files(60);
    for (const char* name : {"prn.lst", "lpt1", "C:\\DOS\\PRN1"}) {
        type_name(name);
        write_listing(p, ListingPurpose::print);
        EXPECT_TRUE(dos.printer.empty()) << name;
        // A name without a backslash lands in the root, the current directory of C:, while the one
        // with a path is looked up as typed.
        const std::string text = dos.text_of(std::string(name).find('\\') == std::string::npos
                                                 ? std::string("C:\\") + name
                                                 : std::string(name));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 0) << name;
        EXPECT_EQ(entry_lines_in(text), 60) << name;
    }
}

TEST_F(ListingPrinter, AFileNeverHoldsAFormFeedHoweverLong) {
    add_numbered_files(table_capacity);
    type_name("BIG.LST");
    write_listing(p, ListingPurpose::print);
    const std::string text = dos.text_of("C:\\BIG.LST");
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_EQ(entry_lines_in(text), table_capacity);
    EXPECT_EQ(text.rfind(header_1993, 0), 0u);
    // The search starts at 1 to pass over the header at the very start and find any second one.
    EXPECT_EQ(text.find(header_1993, 1), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - summary_lines.size() - 2), "\r\n" + summary_lines);
}

// The first page holds 52 entries, every later one 53; the entry that opens a page comes
// right under its header. A last page whose counter ends above 55 gets one more empty line.
TEST_F(ListingPrinter, PageBreaksAndTheExtraEmptyLine) {
    struct Case {
        int entries;
        std::vector<int> per_page;
        bool extra_line;
    };
    // The numbers fit a counter that starts at 5 for the header's lines: 50 entries end at 55 and
    // get no extra line, 51 end at 56 and do. A page is full at 57, thus after 52 entries; later
    // pages hold 53 because the entry that opens them is not counted. The cases lie on both sides
    // of each break: 52 and 53, 105 and 106, 158 and 159.
    const Case cases[] = {
        {0, {0}, false},
        {50, {50}, false},
        {51, {51}, true},
        {52, {52}, true},
        {53, {52, 1}, false},
        {54, {52, 2}, false},
        {104, {52, 52}, true},
        {105, {52, 53}, true},
        {106, {52, 53, 1}, false},
        {158, {52, 53, 53}, true},
        {159, {52, 53, 53, 1}, false},
        {160, {52, 53, 53, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        dos.printer.clear();
        p.table.entry_count = 0;
        add_numbered_files(c.entries);
        type_name("prn");
        write_listing(p, ListingPurpose::print);

        const std::string& out = dos.printer;
        ASSERT_FALSE(out.empty());
        ASSERT_EQ(out.back(), '\f');
        // Pages are separated by form feeds; the one after the last page leaves nothing.
        std::vector<std::string> pages = split(out, '\f');
        // split leaves an empty part after the closing form feed. It is checked and dropped, so
        // that the number of parts equals the number of pages.
        ASSERT_EQ(pages.back(), "");
        pages.pop_back();
        // Has to stop the case on a mismatch, since the loop below uses the page's index in
        // per_page.
        ASSERT_EQ(pages.size(), c.per_page.size());

        // Number of the entry that opens the current page, carried over from page to page: with
        // 106 entries it is 1, then 53, then 106.
        int first = 1;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string& page = pages[i];
            EXPECT_EQ(page.rfind(header_1993, 0), 0u);
            EXPECT_EQ(entry_lines_in(page), c.per_page[i]);
            // Entries follow the header in order, without gaps.
            std::string expected_lines;
            for (int n = first; n < first + c.per_page[i]; ++n) {
                char line[100];
                // 1,000 bytes in a cluster of 2,048 waste 1,048 and give 48.8 %. With its CR LF
                // the line takes 76 characters, well within the buffer.
                std::snprintf(line, sizeof line,
                              "    E%04d    DAT        1000      2048      1048  48.8   "
                              "09:30a   01-15-93\r\n",
                              n);
                expected_lines += line;
            }
            EXPECT_EQ(page.substr(header_1993.size(), expected_lines.size()), expected_lines);
            const std::string rest = page.substr(header_1993.size() + expected_lines.size());
            if (i + 1 < pages.size()) {
                // A full page ends with its last entry line: the form feed follows at once, with
                // no empty line and no summary.
                EXPECT_EQ(rest, "");
            } else {
                // The summary stands on the last page only, after one empty line or, where the
                // counter asks for it, two.
                EXPECT_EQ(rest, (c.extra_line ? "\r\n\r\n" : "\r\n") + summary_lines);
            }
            first += c.per_page[i];
        }
        EXPECT_EQ(p.listing.print_to_printer, 0);
    }
}

}  // namespace
}  // namespace velk::testing
