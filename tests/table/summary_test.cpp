// The disk figures and the summary texts: thousands separators, the three summary lines in
// their singular, plural and empty forms, the efficiency percent and the free-space forms,
// with 64-bit values kept within the 80-character lines.
#include "table/summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"

namespace velk {
namespace {

// The members are built in the order they are declared, which matters here: dos takes the console
// of video, and p takes both. Each test gets a new fixture, so figures that a test leaves unset
// keep their start-up values rather than those of the test before.
struct Summary : ::testing::Test {
    MemoryVideo video;
    MemoryDos dos{video.console()};
    Program p{video, dos};

    void SetUp() override {
        TableState& t = p.table;
        t.cluster_bytes = 2048;
        t.free_bytes = 1'234'432;
    }
    std::string line(int n) { return p.screen.info_text[5 + n]; }
};

TEST_F(Summary, FormatThousandsPrintsMillionsWhole) {
    struct Case {
        uint64_t value;
        const char* text;
    };
    // Just the last two groups of three digits are split off, so anything from a million up stays
    // in one piece: 1'500'000'000 gives 1500,000,000. The values 1001 and 1'000'001 check that the
    // lower groups keep their leading zeros.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {12'345, "12,345"},
        {1'000'000, "1,000,000"},
        {1'000'001, "1,000,001"},
        {1'234'567, "1,234,567"},
        {1'000'000'000, "1000,000,000"},
        {1'500'000'000, "1500,000,000"},
        {UINT64_MAX, "18446744073709,551,615"},
    };
    for (const Case& c : cases) {
        format_thousands(p, c.value);
        EXPECT_STREQ(p.table.number_text, c.text) << c.value;
    }
}

TEST_F(Summary, TheThreeLinesOfAListing) {
    TableState& t = p.table;
    // The entry count includes directories, so 14 entries with 2 directories are reported as 12
    // files.
    t.entry_count = 14;
    t.dir_count = 2;
    t.new_count = 3;
    t.total_size = 34'567;
    t.new_size = 1'024;
    t.total_space = 40'960;
    t.total_waste = 6'393;
    build_summary(p);
    EXPECT_EQ(line(1), "12 file(s): 34,567 bytes (3 new: 1,024 bytes)  2 directories");
    EXPECT_EQ(line(2), "Space used: 40,960 bytes [6,393 bytes dead]  Efficiency 84%");
    EXPECT_EQ(line(3), "Minimum file space: 2,048 bytes      1,234,432 bytes free.");
    EXPECT_EQ(t.efficiency_pct, 84u);
    EXPECT_STREQ(t.cluster_text, "2048");
}

TEST_F(Summary, DirectoryCountAndNewBytes) {
    struct Case {
        int16_t entries;
        int16_t dirs;
        int16_t new_count;
        uint64_t new_size;
        const char* line1;
    };
    // All rows run on the same Program, so each one sets the counts and new bytes again. One
    // directory takes the singular, and none drops that part of the line.
    const Case cases[] = {
        {3, 1, 0, 0, "2 file(s): 100 bytes  1 directory"},
        {3, 2, 0, 0, "1 file(s): 100 bytes  2 directories"},
        {3, 0, 0, 0, "3 file(s): 100 bytes"},
        // Today's files that are all empty add nothing: the test is on the bytes.
        {3, 0, 2, 0, "3 file(s): 100 bytes"},
        {3, 0, 1, 100, "3 file(s): 100 bytes (1 new: 100 bytes)"},
    };
    for (const Case& c : cases) {
        TableState& t = p.table;
        t.entry_count = c.entries;
        t.dir_count = c.dirs;
        t.new_count = c.new_count;
        t.new_size = c.new_size;
        t.total_size = 100;
        t.total_space = 2048;
        build_summary(p);
        EXPECT_EQ(line(1), c.line1);
    }
}

TEST_F(Summary, NoSpaceUsedLeavesLineTwoEmpty) {
    TableState& t = p.table;
    t.entry_count = 4;
    // Old text in the row of line two shows that build_summary clears the line instead of merely
    // skipping it. The total space is still zero here, so the percent must come out as 0 without a
    // division.
    std::strcpy(p.screen.info_text[7], "left over");
    build_summary(p);
    EXPECT_EQ(line(1), "4 file(s): 0 bytes");
    EXPECT_EQ(line(2), "");
    EXPECT_EQ(t.efficiency_pct, 0u);
}

TEST_F(Summary, EfficiencyIsTruncatedAndExactForAny64BitTotals) {
    struct Case {
        uint64_t size;
        uint64_t space;
        uint64_t pct;
    };
    // 999 of 1000 is 99.9 percent and must give 99. In the 9'000'000'000'000'000'000 row, size
    // times 100 does not fit in 64 bits, and in the last row floating point would round the ratio
    // up to 100.
    const Case cases[] = {
        {999, 1000, 99},
        {50'000'000, 52'000'000, 96},
        {4096, 4096, 100},
        {1, 2048, 0},
        {9'000'000'000'000'000'000ULL, 10'000'000'000'000'000'000ULL, 90},
        {UINT64_MAX - 1, UINT64_MAX, 99},
    };
    for (const Case& c : cases) {
        p.table.total_size = c.size;
        p.table.total_space = c.space;
        build_summary(p);
        EXPECT_EQ(p.table.efficiency_pct, c.pct) << c.size << " of " << c.space;
    }
}

TEST_F(Summary, FreeSpaceInBytesUpToOneBillionThenInMegabytes) {
    struct Case {
        uint64_t free_bytes;
        const char* line3;
    };
    // The limit is inclusive: exactly 1'000'000'000 is still shown in bytes, and one byte more
    // switches the form. A megabyte is 1'048'576 bytes, so 1'000'000'001 gives 953.67, rounded to
    // 953.7.
    const Case cases[] = {
        {1'000'000'000, "Minimum file space: 2,048 bytes      1000,000,000 bytes free."},
        {1'000'000'001, "Minimum file space: 2,048 bytes           953.7 Mb free."},
        {0, "Minimum file space: 2,048 bytes      0 bytes free."},
        {20'000'000'000'000ULL, "Minimum file space: 2,048 bytes        19073486.3 Mb free."},
    };
    for (const Case& c : cases) {
        p.table.free_bytes = c.free_bytes;
        build_summary(p);
        EXPECT_EQ(line(3), c.line3) << c.free_bytes;
    }
}

TEST_F(Summary, SmallClusters) {
    p.table.cluster_bytes = 512;
    build_summary(p);
    EXPECT_STREQ(p.table.cluster_text, "512");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
    EXPECT_EQ(line(3).rfind("Minimum file space: 512 bytes     ", 0), 0u);
}

TEST_F(Summary, HugeFiguresStayWithinTheirLines) {
    TableState& t = p.table;
    t.entry_count = 675;
    t.dir_count = 300;
    t.new_count = 375;
    t.total_size = UINT64_MAX - 1;
    t.new_size = UINT64_MAX - 1;
    t.total_space = UINT64_MAX;
    t.total_waste = UINT64_MAX;
    t.cluster_bytes = UINT64_MAX;
    t.free_bytes = UINT64_MAX;
    // Marks the row right after line three, so that text running past the summary rows would show
    // up as a change here.
    std::strcpy(p.screen.info_text[9], "next page");
    build_summary(p);
    for (int n = 1; n <= 3; ++n) EXPECT_LE(line(n).size(), 80u) << n;
    // In full this line would take 98 characters, so its tail cannot survive the 80-character
    // limit and just the first 50 are compared.
    EXPECT_EQ(line(1).substr(0, 50), "375 file(s): 18446744073709,551,614 bytes (375 new");
    EXPECT_STREQ(p.screen.info_text[9], "next page");
    EXPECT_STREQ(t.cluster_text, "18446744073709551615");
}

TEST_F(Summary, ReadDiskSpaceAsksForTheDriveInDriveNumber) {
    dos.add_drive('C', 4096, 123'456);
    dos.add_drive('A', 512, 1'457'664);
    p.table.drive_number = 1;
    read_disk_space(p);
    EXPECT_EQ(p.table.cluster_bytes, 512u);
    EXPECT_EQ(p.table.free_bytes, 1'457'664u);
    p.table.drive_number = 0;
    read_disk_space(p);
    EXPECT_EQ(p.table.cluster_bytes, 4096u);
    // No such drive: the figures stay as they were.
    p.table.drive_number = 5;
    // The figures expected below are those of the previous successful read, which differ from the
    // values in SetUp.
    read_disk_space(p);
    EXPECT_EQ(p.table.cluster_bytes, 4096u);
    EXPECT_EQ(p.table.free_bytes, 123'456u);
}

}  // namespace
}  // namespace velk
