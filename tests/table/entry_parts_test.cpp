// The per-entry steps of the scan on one find record at a time: name parts, kind and flag,
// space figures and their texts, time and date texts, today's colouring and counting.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"
#include "state/program.h"
#include "table/scan.h"
#include "table/summary.h"

namespace velk {
namespace {

// Each test gets a new fixture, so the table's totals start afresh while the cases inside one test
// add up. Member order matters: dos is built from video's console, and p from both.
struct EntryParts : ::testing::Test {
    MemoryVideo video;
    MemoryDos dos{video.console()};
    Program p{video, dos};

    // The expected figures rest on these values: 2048-byte clusters for the space figures, and 15
    // January 1993 as the day that counts as today.
    void SetUp() override {
        p.table.cluster_bytes = 2048;
        p.table.today_day = 15;
        p.table.today_month = 1;
        p.table.today_year = 1993;
    }

    // Clears the whole record first, so no date, time or size is left from the case before. The
    // reference returned is the table's own record, which lets a test set further fields before it
    // runs a step.
    FindRecord& found(const char* name, uint8_t attr = attr_archive, uint64_t size = 0) {
        FindRecord& r = p.table.find_record;
        r = FindRecord{};
        std::strcpy(r.find_name, name);
        r.find_attrib = attr;
        r.find_size = size;
        return r;
    }
    // The slot that the steps fill. The tests never advance entry_count themselves, so successive
    // cases write over the same entry.
    FileEntry& entry() { return p.table.entries[p.table.entry_count]; }
};

TEST_F(EntryParts, SplitNamePadsOnlyNamesWithAnExtension) {
    struct Case {
        const char* found;
        const char* name;
        const char* ext;
    };
    // With an extension, the name is padded to eight characters and the extension to three.
    // Without one, the name keeps its length and the extension is three blanks. A leading dot
    // starts no extension, so ".ABC" stays whole as the name.
    const Case cases[] = {
        {"AB.TXT", "AB      ", "TXT"},
        {"A.C", "A       ", "C  "},
        {"README", "README", "   "},
        {"..", "..", "   "},
        {".ABC", ".ABC", "   "},
        {"COMMAND.COM", "COMMAND ", "COM"},
        {"ABCDEFGH.TX", "ABCDEFGH", "TX "},
    };
    // One after another, as the scan runs them: the reset keeps longer names from showing.
    for (const Case& c : cases) {
        found(c.found);
        reset_name_parts(p);
        split_name(p);
        EXPECT_STREQ(entry().name, c.name) << c.found;
        EXPECT_STREQ(entry().ext, c.ext) << c.found;
    }
}

TEST_F(EntryParts, ClassifyAttribFlagsAndKinds) {
    struct Case {
        uint8_t found;
        int16_t attrib;
        char flag;
        char kind;
        uint8_t after;  // find_attrib after the step
    };
    // The archive bit 0x20 is dropped, so 0x21 gives 0x01. Of the flags, system '$' wins over
    // hidden '*', and hidden over read-only '+': 0x03 gives '*', 0x27 gives '$'. A directory
    // without the system bit gets kind 'x' and no flag, and its find_attrib is reduced to exactly
    // 0x10, while the entry's attrib keeps the other bits. With the system bit it is marked like a
    // file.
    const Case cases[] = {
        {0x00, 0x00, ' ', ' ', 0x00}, {0x01, 0x01, '+', ' ', 0x01}, {0x02, 0x02, '*', ' ', 0x02},
        {0x03, 0x03, '*', ' ', 0x03}, {0x05, 0x05, '$', ' ', 0x05}, {0x06, 0x06, '$', ' ', 0x06},
        {0x20, 0x00, ' ', ' ', 0x00}, {0x21, 0x01, '+', ' ', 0x01}, {0x27, 0x07, '$', ' ', 0x07},
        {0x10, 0x10, ' ', 'x', 0x10}, {0x11, 0x11, ' ', 'x', 0x10}, {0x13, 0x13, ' ', 'x', 0x10},
        {0x14, 0x14, '$', ' ', 0x14}, {0x17, 0x17, '$', ' ', 0x17}, {0x31, 0x11, ' ', 'x', 0x10},
    };
    for (const Case& c : cases) {
        found("X", c.found);
        classify_attrib(p);
        EXPECT_EQ(entry().attrib, c.attrib) << std::hex << int(c.found);
        EXPECT_EQ(entry().flag_char, c.flag) << std::hex << int(c.found);
        EXPECT_EQ(entry().kind_mark, c.kind) << std::hex << int(c.found);
        EXPECT_EQ(p.table.find_record.find_attrib, c.after) << std::hex << int(c.found);
    }
}

TEST_F(EntryParts, ComputeSpaceRoundsFilesUpToWholeClusters) {
    struct Case {
        uint64_t size;
        uint64_t slack;
        const char* size_text;
        const char* waste_text;
        const char* total_text;
        float efficiency;
    };
    // Slack is what fills up the last cluster: 999,999,999 bytes take 488,282 clusters, or
    // 1,000,001,536 bytes, which leaves 1537. That total has ten digits, so it is shown as
    // 976564K. Efficiency is size over total in percent, but stays at 99.9 while there is slack:
    // 4095 of 4096 would be 99.98. An empty file takes no cluster and has efficiency 0.
    const Case cases[] = {
        {1, 2047, "       1", "    2047", "    2048", static_cast<float>(100.0 / 2048.0)},
        {4095, 1, "    4095", "       1", "    4096", 99.9f},
        {4096, 0, "    4096", "       0", "    4096", 100.0f},
        {0, 0, "       0", "       0", "       0", 0.0f},
        {999'999'999, 1537, "999999999", "    1537", "  976564K", 99.9f},
        {5'000'000'000ULL, 1536, " 4882813K", "    1536", " 4882814K", 99.9f},
    };
    uint64_t size_sum = 0;
    uint64_t slack_sum = 0;
    for (const Case& c : cases) {
        found("F.DAT", attr_archive, c.size);
        classify_attrib(p);
        ASSERT_TRUE(compute_space(p));
        const FileEntry& e = entry();
        EXPECT_EQ(p.table.slack, c.slack) << c.size;
        EXPECT_STREQ(e.size_text, c.size_text) << c.size;
        EXPECT_STREQ(e.waste_text, c.waste_text) << c.size;
        EXPECT_STREQ(e.total_text, c.total_text) << c.size;
        EXPECT_FLOAT_EQ(e.efficiency, c.efficiency) << c.size;
        EXPECT_EQ(e.size_value, c.size);
        EXPECT_EQ(e.waste_value, c.slack);
        EXPECT_EQ(e.total_value, c.size + c.slack);
        size_sum += c.size;
        slack_sum += c.slack;
    }
    // The totals run over all the calls, so each case must have been added exactly once.
    EXPECT_EQ(p.table.total_size, size_sum);
    EXPECT_EQ(p.table.total_waste, slack_sum);
    EXPECT_EQ(p.table.total_space, size_sum + slack_sum);
    EXPECT_EQ(p.table.dir_count, 0);
}

// A directory is charged one whole cluster as waste and none as size. ".." and "SUB" together give
// 4096 bytes; "." makes compute_space return false and adds nothing to the count or the totals.
TEST_F(EntryParts, ComputeSpaceCountsDirectoriesAndDropsDot) {
    for (const char* name : {"..", "SUB", "."}) {
        found(name, attr_directory | attr_read_only);
        reset_name_parts(p);
        classify_attrib(p);
        split_name(p);
        const bool kept = compute_space(p);
        EXPECT_EQ(kept, std::strcmp(name, ".") != 0) << name;
        EXPECT_STREQ(entry().size_text, "...dir...");
        EXPECT_STREQ(entry().total_text, "...dir...");
        EXPECT_STREQ(entry().waste_text, "...dir...");
        EXPECT_EQ(entry().efficiency, 0.0f);
    }
    EXPECT_EQ(p.table.dir_count, 2);
    EXPECT_EQ(p.table.total_waste, 2u * 2048u);
    EXPECT_EQ(p.table.total_space, 2u * 2048u);
    EXPECT_EQ(p.table.total_size, 0u);
}

// classify_attrib leaves find_attrib at 0x14 here, not the plain 0x10 of a directory, so the entry
// gets a size in figures and is not counted in dir_count.
TEST_F(EntryParts, SystemDirectoryIsAnEmptyFile) {
    found("SYSDIR", attr_directory | attr_system);
    classify_attrib(p);
    ASSERT_TRUE(compute_space(p));
    EXPECT_STREQ(entry().size_text, "       0");
    EXPECT_EQ(entry().efficiency, 0.0f);
    EXPECT_EQ(p.table.dir_count, 0);
}

TEST_F(EntryParts, SizeTextsStayWithinNineCharacters) {
    struct Case {
        uint64_t value;
        const char* text;
    };
    // Up to nine digits the bytes are written out; beyond that the value is divided by 1024 until
    // digits and unit fit in nine characters, rounding up. 102,399,998,976 is exactly 99999999K;
    // one byte more would need 100000000K, ten characters, so it becomes 97657M.
    const Case cases[] = {
        {0, "       0"},
        {12'345'678, "12345678"},
        {999'999'999, "999999999"},
        {1'000'000'000, "  976563K"},
        {1'073'741'824, " 1048576K"},
        {102'399'998'976ULL, "99999999K"},
        {102'399'998'977ULL, "   97657M"},
        {200'000'000'000ULL, "  190735M"},
        {UINT64_MAX, "16777216T"},
    };
    for (const Case& c : cases) {
        // Nine characters and the NUL, the least that holds the longest text.
        char text[10];
        format_size_text(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    // Tries both sides of every power of two. The buffer is larger than needed here, so that a
    // text of ten characters would show its length instead of being cut to nine.
    for (int bit = 0; bit < 64; ++bit) {
        for (uint64_t value : {uint64_t{1} << bit, (uint64_t{1} << bit) - 1}) {
            char text[16];
            format_size_text(value, text, sizeof text);
            EXPECT_LE(std::strlen(text), 9u) << value;
        }
    }
}

TEST_F(EntryParts, TimeAndDateInEveryStyle) {
    struct Case {
        int style;
        const char* time_text;
        const char* date_text;
    };
    // Odd styles give the 12-hour clock with 'a' or 'p', even ones the 24-hour clock with a blank
    // in its place. Styles 1 and 2 put the day first, 3 and 4 the month, 5 and 6 the year; 0 and 7
    // come out like 5.
    const Case cases[] = {
        {1, "01:30p", "15.04.93"}, {2, "13:30 ", "15.04.93"}, {3, "01:30p", "04-15-93"},
        {4, "13:30 ", "04-15-93"}, {5, "01:30p", "93-04-15"}, {6, "13:30 ", "93-04-15"},
        {7, "01:30p", "93-04-15"}, {0, "01:30p", "93-04-15"},
    };
    for (const Case& c : cases) {
        p.control.date_style = static_cast<int16_t>(c.style);
        FindRecord& r = found("A.TXT");
        r.find_time = pack_time(13, 30, 44);
        r.find_date = pack_date(1993, 4, 15);
        format_time_date(p);
        EXPECT_STREQ(entry().time_text, c.time_text) << c.style;
        EXPECT_STREQ(entry().date_text, c.date_text) << c.style;
        // The keys are the same in every style: 24-hour time and a four-digit year first, so
        // comparing them as text gives the order in time.
        EXPECT_STREQ(entry().time_key, "1330");
        EXPECT_STREQ(entry().date_key, "19930415");
    }
}

TEST_F(EntryParts, TwelveHourEdgesAndYearsAfter2000) {
    struct Case {
        int style;
        int hour;
        int minute;
        const char* time_text;
        const char* time_key;
    };
    // The hour after midnight stays "00" with 'a' and does not become 12, noon stays 12 with 'p',
    // and from 13 on 12 is subtracted: 23:59 gives "11:59p".
    const Case cases[] = {
        {3, 0, 15, "00:15a", "0015"},  {3, 12, 0, "12:00p", "1200"}, {3, 23, 59, "11:59p", "2359"},
        {4, 23, 59, "23:59 ", "2359"}, {3, 9, 5, "09:05a", "0905"},  {3, 11, 59, "11:59a", "1159"},
    };
    for (const Case& c : cases) {
        p.control.date_style = static_cast<int16_t>(c.style);
        FindRecord& r = found("A.TXT");
        r.find_time = pack_time(c.hour, c.minute, 0);
        r.find_date = pack_date(2001, 3, 4);
        format_time_date(p);
        EXPECT_STREQ(entry().time_text, c.time_text) << c.hour << ":" << c.minute;
        EXPECT_STREQ(entry().time_key, c.time_key);
        EXPECT_STREQ(entry().date_key, "20010304");
    }
    // Checks the entry left by the last case, in style 3: the text has only two digits of the year
    // 2001, while the key has all four.
    EXPECT_STREQ(entry().date_text, "03-04-01");
}

TEST_F(EntryParts, TodaysFilesAreColouredAndCountedTodaysDirectoriesOnlyColoured) {
    p.control.colour_normal = 0x107;  // only the low byte reaches the screen
    p.control.colour_new = 0x21E;
    struct Case {
        uint8_t attr;
        uint16_t date;
        uint64_t size;
        uint8_t colour;
    };
    // Three cases miss today by the day, the year or the month alone, so all three parts must be
    // compared.
    const Case cases[] = {
        {attr_archive, pack_date(1993, 1, 15), 100, 0x1E},
        {attr_directory, pack_date(1993, 1, 15), 0, 0x1E},
        {attr_archive, pack_date(1993, 1, 14), 7, 0x07},
        {attr_archive, pack_date(1992, 1, 15), 7, 0x07},
        {attr_archive, pack_date(1993, 2, 15), 7, 0x07},
        {attr_hidden, pack_date(1993, 1, 15), 0, 0x1E},
    };
    for (const Case& c : cases) {
        found("A.TXT", c.attr, c.size).find_date = c.date;
        classify_attrib(p);
        format_time_date(p);
        EXPECT_EQ(entry().colour, c.colour) << c.date;
        EXPECT_EQ(entry().base_colour, c.colour) << c.date;
    }
    // Only the archive file of 100 bytes and the empty hidden file count; today's directory adds
    // to neither figure.
    EXPECT_EQ(p.table.new_count, 2);
    EXPECT_EQ(p.table.new_size, 100u);
}

}  // namespace
}  // namespace velk
