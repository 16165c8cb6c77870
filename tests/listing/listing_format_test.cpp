// The text of the listing: entry lines of files and directories, the header's date line in
// every date style, lower case, and whole listings byte for byte with CR LF line ends.
#include "listing/listing_format.h"

#include <gtest/gtest.h>

#include <string>

#include "listing/listing.h"
#include "listing/listing_fixture.h"

namespace velk::testing {
namespace {

using ListingFormat = ListingFixture;

// Formats one entry into a buffer of listing_line_room characters and copies it into a string. The
// index counts from 0 in the order the entries were added. The line comes without CR LF, so the
// strings compared with it end at the date.
std::string line_of(const Program& p, int index) {
    char line[listing_line_room];
    format_listing_line(p, p.table.entries[index], line, sizeof line);
    return line;
}

// 1,234 bytes take one cluster of 2,048, which leaves 814 as waste and an efficiency of 1234 /
// 2048 = 60.25 %, printed as 60.3. The directory's name is stored without padding, yet its columns
// must line up with the file's.
TEST_F(ListingFormat, FileAndDirectoryLinesWithA2048ByteCluster) {
    add_file("README  ", "TXT", 1234, "09:30a", "01-15-93");
    add_dir("UTIL", "02:05p", "03-02-93");
    EXPECT_EQ(line_of(p, 0),
              "    README   TXT        1234      2048       814  60.3   09:30a   01-15-93");
    EXPECT_EQ(line_of(p, 1),
              "    UTIL           ...dir...      2048      2048  0.0    02:05p   03-02-93");
}

// add_dir stores "...dir..." as total and waste as well, so the numbers expected in those two
// columns can only come from the table's cluster size, not from the entry.
TEST_F(ListingFormat, DirectoryLinesShowTheClusterUnderTotalAndWaste) {
    add_dir("..", "12:00p", "01-15-93");
    struct Case {
        const char* cluster_text;
        const char* expected;
    };
    const Case cases[] = {
        {"512", "    ..             ...dir...       512       512  0.0    12:00p   01-15-93"},
        {"4096", "    ..             ...dir...      4096      4096  0.0    12:00p   01-15-93"},
        {"1048576", "    ..             ...dir...   1048576   1048576  0.0    12:00p   01-15-93"},
    };
    for (const Case& c : cases) {
        // Only the text changes; cluster_bytes stays 2048. A line built from the number instead of
        // the text would fail in all three cases.
        std::strcpy(p.table.cluster_text, c.cluster_text);
        EXPECT_EQ(line_of(p, 0), c.expected) << c.cluster_text;
    }
}

// The efficiency is left-aligned in seven columns: 100.0 is followed by two blanks, 99.9 by three
// and 0.0 by four. A 24-hour time carries a blank where the others have a or p, so the date keeps
// its column.
TEST_F(ListingFormat, FlagsEfficienciesAndTwentyFourHourTimes) {
    // 4,096 bytes fill two clusters exactly, the one case in which 100.0 may appear.
    add_file("AB      ", "C  ", 4096, "13:30 ", "93-01-15", '+');
    // A size of 0 leaves no remainder and so takes no cluster; its efficiency is set to 0.0
    // without a division by the total of 0.
    add_file("EMPTY   ", "   ", 0, "00:15a", "93-01-15", '*');
    // 60,282 clusters make 123,457,536 bytes, 747 more than the file. The efficiency of 99.9994 %
    // would round to 100.0, so add_file caps it at 99.9. Nine digits are wider than the usual
    // eight and take up one of the blanks before the column.
    add_file("BIG     ", "ARC", 123456789, "11:59p", "93-01-15", '$');
    EXPECT_EQ(line_of(p, 0),
              "    AB       C  +       4096      4096         0  100.0  13:30    93-01-15");
    EXPECT_EQ(line_of(p, 1),
              "    EMPTY       *          0         0         0  0.0    00:15a   93-01-15");
    EXPECT_EQ(line_of(p, 2),
              "    BIG      ARC$  123456789 123457536       747  99.9   11:59p   93-01-15");
}

TEST_F(ListingFormat, HeaderDateLineInEveryStyle) {
    struct Case {
        int style;
        int day, month, year;
        const char* expected;
    };
    // Styles 1 and 2 give day.month.year, 3 and 4 month-day-year, 5 and 6 year-month-day. Numbers
    // outside 1 to 6, here 0 and 90, fall to the last form.
    const Case cases[] = {
        {1, 15, 1, 1993, "    Printout created on 15.01.93\r\n"},
        {2, 15, 1, 1993, "    Printout created on 15.01.93\r\n"},
        {3, 15, 1, 1993, "    Printout created on 01-15-93\r\n"},
        {4, 15, 1, 1993, "    Printout created on 01-15-93\r\n"},
        {5, 15, 1, 1993, "    Printout created on 93-01-15\r\n"},
        {6, 15, 1, 1993, "    Printout created on 93-01-15\r\n"},
        {0, 15, 1, 1993, "    Printout created on 93-01-15\r\n"},
        {90, 15, 1, 1993, "    Printout created on 93-01-15\r\n"},
        // After 2000 the year keeps two digits, as in the entries' dates.
        {1, 3, 9, 2005, "    Printout created on 03.09.05\r\n"},
        {3, 3, 9, 2005, "    Printout created on 09-03-05\r\n"},
        {5, 3, 9, 2005, "    Printout created on 05-09-03\r\n"},
        {1, 22, 12, 2026, "    Printout created on 22.12.26\r\n"},
        {3, 1, 1, 2000, "    Printout created on 01-01-00\r\n"},
        {5, 31, 12, 2107, "    Printout created on 07-12-31\r\n"},
    };
    for (const Case& c : cases) {
        p.control.date_style = static_cast<int16_t>(c.style);
        p.table.today_day = static_cast<int16_t>(c.day);
        p.table.today_month = static_cast<int16_t>(c.month);
        p.table.today_year = static_cast<int16_t>(c.year);
        // Every round writes the same name, so opening it has to replace the text of the round
        // before; otherwise the third line would still show the first case's date.
        const TextHandle file = dos.open_text_write("C:\\HEADER.TXT");
        ASSERT_GE(file, 0);
        write_listing_header(p, file);
        ASSERT_EQ(dos.close_text(file), 0);
        std::string lines = dos.text_of("C:\\HEADER.TXT");
        // The third of the five lines.
        for (int i = 0; i < 2; ++i) lines.erase(0, lines.find('\n') + 1);
        // Cuts after the line feed, so the CR LF is compared too. Were there no line feed, npos +
        // 1 wraps to 0, the string becomes empty and the comparison fails.
        lines.erase(lines.find('\n') + 1);
        EXPECT_EQ(lines, c.expected) << "style " << c.style << " year " << c.year;
    }
}

// These entries agree with the fixture's summary: 1234 + 4095 + 0 = 5,329 bytes, 2048 + 4096 + 0
// plus one cluster for the directory = 8,192 used, and 814 + 1 + 2048 = 2,863 dead.
TEST_F(ListingFormat, WholeFileToATypedName) {
    add_dir("..", "02:05p", "03-02-93");
    add_file("README  ", "TXT", 1234, "09:30a", "01-15-93");
    FileEntry& marked = add_file("OLD     ", "BAK", 4095, "11:00a", "12-31-92");
    // Mark and colour must leave no trace in the listing; the expected line for OLD.BAK is that of
    // an ordinary file.
    marked.marked = true;
    marked.colour = 1;
    add_file("COMMAND ", "COM", 0, "12:00p", "01-15-93", '+');
    type_name("list.txt");
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(dos.text_of("C:\\LIST.TXT"),
              header_1993 +
                  "    ..             ...dir...      2048      2048  0.0    02:05p   03-02-93\r\n"
                  "    README   TXT        1234      2048       814  60.3   09:30a   01-15-93\r\n"
                  "    OLD      BAK        4095      4096         1  99.9   11:00a   12-31-92\r\n"
                  "    COMMAND  COM+          0         0         0  0.0    12:00p   01-15-93\r\n"
                  "\r\n" +
                  summary_lines);
    EXPECT_TRUE(dos.printer.empty());
    EXPECT_EQ(p.listing.print_to_printer, 0);
}

// The summary still speaks of three files, because it is copied from the screen's info texts and
// not counted from the entries. The empty line before it stays even with no entries above.
TEST_F(ListingFormat, EmptyTableGivesHeaderAndSummary) {
    type_name("EMPTY.LST");
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(dos.text_of("C:\\EMPTY.LST"), header_1993 + "\r\n" + summary_lines);
}

TEST_F(ListingFormat, LowerCaseTurnsOnlyTheEntryLines) {
    p.control.lower_case = 1;
    add_dir("UTIL", "02:05p", "03-02-93");
    add_file("COMMAND ", "COM", 0, "12:00p", "01-15-93", '+');
    // Digits, the underscore and the dollar sign have no lower case and must pass through
    // unchanged. 10 of 2,048 bytes is 0.49 %, printed as 0.5.
    add_file("MIXED_$1", "Z9 ", 10, "01:30p", "01-15-93");
    type_name("CASE.LST");
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(dos.text_of("C:\\CASE.LST"),
              header_1993 +
                  "    util           ...dir...      2048      2048  0.0    02:05p   03-02-93\r\n"
                  "    command  com+          0         0         0  0.0    12:00p   01-15-93\r\n"
                  "    mixed_$1 z9           10      2048      2038  0.5    01:30p   01-15-93\r\n"
                  "\r\n" +
                  summary_lines);
}

}  // namespace
}  // namespace velk::testing
