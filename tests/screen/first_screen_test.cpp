// The first screen of a listing, whole: start-up over the in-memory screen and DOS on one
// fixture directory, in each of the four size modes and with each of the four bottom
// information pages, every row compared as text and as attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/startup_fixture.h"

namespace velk {
namespace {

// Colours that differ from each other and from the screen's own blank attribute 07:
// normal 17h, new 1Eh, frame 1Fh, name sort.
constexpr char settings_text[] = "23 30 31 3 1 1 79 112\r\n";

// C:\WORK, the current directory, holds the settings; C:\DATA is listed. Today is
// 15 January 1993; clusters of 2,048 bytes, 2,000,000,000 bytes free.
void add_fixture(SpyDos& dos) {
    dos.add_drive('C', 2048, 2'000'000'000);
    dos.add_dir("C:\\WORK");
    dos.set_text("C:\\WORK\\VELK9CFG.SAV", settings_text);
    dos.set_current("C:\\WORK");
    dos.add_dir("C:\\DATA", attr_directory, pack_date(1992, 11, 20), pack_time(8, 0, 0));
    dos.add_file("C:\\DATA\\README", 4096, attr_archive, pack_date(1992, 12, 31),
                 pack_time(12, 0, 0));
    dos.add_file("C:\\DATA\\AB.TXT", 1, attr_archive | attr_read_only, pack_date(1993, 1, 15),
                 pack_time(0, 15, 0));
    dos.add_file("C:\\DATA\\COMMAND.COM", 54619, attr_archive | attr_hidden, pack_date(1993, 3, 5),
                 pack_time(13, 30, 0));
    dos.add_dir("C:\\DATA\\SUB", attr_directory, pack_date(1993, 1, 15), pack_time(12, 0, 0));
    dos.add_file("C:\\DATA\\EMPTY.DAT", 0, attr_archive, pack_date(1993, 1, 15),
                 pack_time(12, 0, 0));
    dos.add_file("C:\\DATA\\SYS.BIN", 4095, attr_system | attr_read_only, pack_date(2001, 7, 4),
                 pack_time(23, 59, 0));
    dos.add_file("C:\\DATA\\BIG.ISO", 5'000'000'000ULL, attr_archive, pack_date(2026, 6, 1),
                 pack_time(9, 5, 0));
}

struct Row {
    std::string text;
    std::string attrs;  // two hex digits per cell
};

std::string repeat(const char* hex, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += hex;
    return out;
}

std::string pad(const std::string& text, std::size_t width = 80) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// One entry line per list row (rows 2 onwards, left column), in the entries' colours.
struct Entry {
    const char* line;  // 39 characters
    const char* attr;
};

// The whole expected screen for these list lines and bottom lines (each with its start
// column), on a 25-line layout.
std::vector<Row> screen(const char* label, const std::vector<Entry>& entries,
                        const std::vector<std::pair<int, std::string>>& bottom) {
    std::vector<Row> rows;
    const std::string title = "VELK 9.1 C:\\DATA\\*.*";
    rows.push_back({pad(title + label), repeat("1F", 20) + repeat("1E", 24) + repeat("1F", 36)});
    rows.push_back({std::string(39, '\xCD') + '\xD1' + std::string(40, '\xCD'), repeat("1F", 80)});
    for (int row = 2; row <= 20; ++row) {
        const std::size_t k = static_cast<std::size_t>(row - 2);
        std::string left(39, ' ');
        std::string left_attrs = repeat("17", 39);
        if (k < entries.size()) {
            left = entries[k].line;
            EXPECT_EQ(left.size(), 39u) << "expected entry line " << k;
            left_attrs = repeat(entries[k].attr, 39);
        }
        rows.push_back(
            {left + '\xB3' + std::string(40, ' '), left_attrs + "1F" + repeat("17", 40)});
    }
    for (const auto& [col, text] : bottom)
        rows.push_back(
            {pad(std::string(static_cast<std::size_t>(col), ' ') + text), repeat("1F", 80)});
    rows.push_back({std::string(80, ' '), repeat("07", 80)});  // row 24 is not touched
    return rows;
}

const std::vector<std::pair<int, std::string>> summary_page = {
    {9, "6 file(s): 5000,062,811 bytes (2 new: 1 bytes)  2 directories"},
    {7, "Space used: 5000,071,168 bytes [8,357 bytes dead]  Efficiency 99%"},
    {12, "Minimum file space: 2,048 bytes          1907.3 Mb free."},
};

// The entries in name order: "..", SUB, then the files by name.
const std::vector<Entry> dos_sizes = {
    {"..            ...dir... 08:00a 11-20-92", "17"},
    {"SUB           ...dir... 12:00p 01-15-93", "1E"},
    {"AB       TXT+         1 00:15a 01-15-93", "1E"},
    {"BIG      ISO   4882813K 09:05a 06-01-26", "17"},
    {"COMMAND  COM*     54619 01:30p 03-05-93", "17"},
    {"EMPTY    DAT          0 12:00p 01-15-93", "1E"},
    {"README             4096 12:00p 12-31-92", "17"},
    {"SYS      BIN$      4095 11:59p 07-04-01", "17"},
};

void expect_screen(const MemoryVideo& video, const std::vector<Row>& expected) {
    ASSERT_EQ(video.rows(), 25);
    ASSERT_EQ(expected.size(), 25u);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(video.row_text(row), expected[static_cast<std::size_t>(row)].text)
            << "text of row " << row;
        EXPECT_EQ(video.row_attrs(row), expected[static_cast<std::size_t>(row)].attrs)
            << "attributes of row " << row;
    }
}

// Start-up listing c:\data with the size mode and information page that the program
// state holds before the scan (as after a change of directory in those modes).
void start(StartupRig& rig, int16_t size_mode, int16_t info_page) {
    add_fixture(rig.dos);
    rig.p.control.size_mode = size_mode;
    rig.p.screen.info_page = info_page;
    ASSERT_EQ(rig.start({"c:\\data"}), -1) << rig.video.memory_console.output;
}

TEST(FirstScreen, DosSizesWithTheSummary) {
    StartupRig rig;
    start(rig, 0, 3);
    expect_screen(rig.video, screen(" F1: help DOS           ", dos_sizes, summary_page));
}

TEST(FirstScreen, WasteColumn) {
    StartupRig rig;
    start(rig, 1, 3);
    expect_screen(rig.video, screen(" F1: help WASTE         ",
                                    {
                                        {"..            ...dir... 08:00a 11-20-92", "17"},
                                        {"SUB           ...dir... 12:00p 01-15-93", "1E"},
                                        {"AB       TXT+      2047 00:15a 01-15-93", "1E"},
                                        {"BIG      ISO       1536 09:05a 06-01-26", "17"},
                                        {"COMMAND  COM*       677 01:30p 03-05-93", "17"},
                                        {"EMPTY    DAT          0 12:00p 01-15-93", "1E"},
                                        {"README                0 12:00p 12-31-92", "17"},
                                        {"SYS      BIN$         1 11:59p 07-04-01", "17"},
                                    },
                                    summary_page));
}

TEST(FirstScreen, TotalColumn) {
    StartupRig rig;
    start(rig, 2, 3);
    expect_screen(rig.video, screen(" F1: help TOTAL         ",
                                    {
                                        {"..            ...dir... 08:00a 11-20-92", "17"},
                                        {"SUB           ...dir... 12:00p 01-15-93", "1E"},
                                        {"AB       TXT+      2048 00:15a 01-15-93", "1E"},
                                        {"BIG      ISO   4882814K 09:05a 06-01-26", "17"},
                                        {"COMMAND  COM*     55296 01:30p 03-05-93", "17"},
                                        {"EMPTY    DAT          0 12:00p 01-15-93", "1E"},
                                        {"README             4096 12:00p 12-31-92", "17"},
                                        {"SYS      BIN$      4096 11:59p 07-04-01", "17"},
                                    },
                                    summary_page));
}

TEST(FirstScreen, SizeWasteAndEfficiency) {
    StartupRig rig;
    start(rig, 4, 3);
    expect_screen(rig.video, screen(" F1: help SIZE/WASTE/EFF",
                                    {
                                        {"..                    0      2048   0.0", "17"},
                                        {"SUB                   0      2048   0.0", "1E"},
                                        {"AB       TXT+         1      2047   0.0", "1E"},
                                        {"BIG      ISO   4882813K      1536  99.9", "17"},
                                        {"COMMAND  COM*     54619       677  98.8", "17"},
                                        {"EMPTY    DAT          0         0   0.0", "1E"},
                                        {"README             4096         0 100.0", "17"},
                                        {"SYS      BIN$      4095         1  99.9", "17"},
                                    },
                                    summary_page));
}

TEST(FirstScreen, ScrollAndSortKeysPage) {
    StartupRig rig;
    start(rig, 0, 1);
    expect_screen(
        rig.video,
        screen(
            " F1: help DOS           ", dos_sizes,
            {
                {6, "Scroll keys: \x18 \x19 Home PgUp PgDn End  c - upper/lower case  p - print"},
                {5, "Sort: n(ame) e(xt.) s(ize) a(ge) f(ile type) % efficiency  r - reverse"},
                {10, "Esc: exit       File flags: +:read only  *:hidden  $:system"},
            }));
}

TEST(FirstScreen, ActiveFileKeysPage) {
    StartupRig rig;
    start(rig, 0, 2);
    expect_screen(
        rig.video,
        screen(
            " F1: help DOS           ", dos_sizes,
            {
                {10, "\"Active file\" keys:  \x1A \x1B - move through current screen list"},
                {0,
                 "Enter: change directory  + - toggle file protect  Del: mark/unmark for deletion"},
                {10, "File viewer interface (if available):  v - OCLO    l - LIST"},
            }));
}

TEST(FirstScreen, SizeChoicesPage) {
    StartupRig rig;
    start(rig, 0, 4);
    expect_screen(
        rig.video,
        screen(" F1: help DOS           ", dos_sizes,
               {
                   {25, "File size information choices"},
                   {20, "d - DOS file size     w - \"wasted\" space"},
                   {5, "t - total space       x - DOS size, \"wasted\" space and efficiency (%)"},
               }));
}

// With the default colours (as a new user has them) the list, the frame and the new
// entries are 07, 0Fh and 0Eh, and the lower-case marker turns the names and the title's
// label alone to lower case.
TEST(FirstScreen, DefaultColoursAndLowerCase) {
    StartupRig rig;
    add_fixture(rig.dos);
    rig.dos.set_text("C:\\WORK\\VELK9CFG.SAV", "7 14 15 13 1 1 1 112");
    ASSERT_EQ(rig.start({"c:\\data"}), -1);
    EXPECT_EQ(rig.video.row_text(0), pad("VELK 9.1 C:\\DATA\\*.* F1: help DOS"));
    EXPECT_EQ(rig.video.row_attrs(0), repeat("0F", 20) + repeat("0E", 24) + repeat("0F", 36));
    EXPECT_EQ(rig.video.row_text(2), std::string("..            ...dir... 08:00a 11-20-92") +
                                         '\xB3' + std::string(40, ' '));
    EXPECT_EQ(rig.video.row_attrs(2), repeat("07", 39) + "0F" + repeat("07", 40));
    EXPECT_EQ(rig.video.row_text(4), std::string("ab       txt+         1 00:15a 01-15-93") +
                                         '\xB3' + std::string(40, ' '));
    EXPECT_EQ(rig.video.row_attrs(4), repeat("0E", 39) + "0F" + repeat("07", 40));
    EXPECT_EQ(rig.video.row_text(5), std::string("big      iso   4882813k 09:05a 06-01-26") +
                                         '\xB3' + std::string(40, ' '));
    EXPECT_EQ(rig.video.row_attrs(21), repeat("0F", 80));
}

}  // namespace
}  // namespace velk
