// The directory scan over the in-memory DOS: what the table holds after a scan, the cluster
// size of the listed directory's filesystem, the full table and its warning, the stop when
// nothing matches, the "Sorting .." screen while the directory is read, and the title path
// worked out once per scan of a new directory.
#include "table/scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"
#include "platform/scan_codes.h"
#include "table/summary.h"

namespace velk {
namespace {

// The in-memory DOS with a look at the screen at the first find next, while the scan reads,
// and a count of the full-path requests.
class WatchedDos : public MemoryDos {
public:
    WatchedDos(Console& console, MemoryVideo& video) : MemoryDos(console), video_(video) {}
    int find_next(FindRecord& record) override {
        // Only the first call takes the snapshot: a stored row is 80 characters long, so the
        // string is no longer empty afterwards. A test that scans more than once must clear it
        // first, or it will see the row of an earlier scan.
        if (row_10_while_reading.empty()) row_10_while_reading = video_.row_text(10);
        return MemoryDos::find_next(record);
    }
    int full_path(const char* path, char* buffer, std::size_t capacity) override {
        // The call is counted and still passed on, so the scan gets the real path and behaves as
        // it would without the counter.
        ++full_path_calls;
        return MemoryDos::full_path(path, buffer, capacity);
    }
    std::string row_10_while_reading;
    int full_path_calls = 0;

private:
    MemoryVideo& video_;
};

struct Scan : ::testing::Test {
    MemoryVideo video;
    // The order of these members matters: the DOS takes the console of the video, and the program
    // takes both, so each must be built after what it refers to.
    WatchedDos dos{video.console(), video};
    Program p{video, dos};

    // Any date before the fixture's today of 15 January 1993 will do; files with this one are not
    // counted as new.
    static constexpr uint16_t old = pack_date(1992, 6, 1);

    Scan() {
        dos.add_drive('C', 2048, 5'000'000);
        dos.add_dir("C:\\SUB", attr_directory, pack_date(1993, 1, 15));  // today
        // With clusters of 2,048 bytes the three sizes cover the rounding: 1 byte wastes 2,047,
        // 4,096 bytes fill two clusters and waste nothing, and 4,095 bytes waste 1.
        dos.add_file("C:\\SUB\\A.TXT", 1, attr_archive, old);
        dos.add_file("C:\\SUB\\B.TXT", 4096, attr_archive, pack_date(1993, 1, 15));
        dos.add_file("C:\\SUB\\README", 4095, attr_hidden | attr_read_only, old);
        dos.add_file("C:\\ROOT.TXT", 10, attr_archive, old);
        ControlState& c = p.control;
        // Mode 9 leaves the entries in the order in which they were found, so the tests can check
        // positions without depending on a sort.
        c.sort_mode = 9;
        c.colour_normal = 0x07;
        c.colour_new = 0x0E;
        c.colour_frame = 0x1F;
        c.saved_cursor_shape = 0x0607;
        p.table.today_day = 15;
        p.table.today_month = 1;
        p.table.today_year = 1993;
        list("C:\\SUB\\*.*");
        read_disk_space(p);
    }

    void list(const char* pattern) { std::snprintf(p.control.file_spec, path_max, "%s", pattern); }

    // Name and extension are joined as stored, padding included. The entry ".." with its
    // three-space extension therefore reads "...   ", and a name without an extension, such as
    // README, is not padded to eight.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < p.table.entry_count; ++i)
            out.push_back(std::string(p.table.entries[i].name) + "." + p.table.entries[i].ext);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(Scan, SubdirectoryListsDotDotAndItsFilesWithoutDot) {
    // Stale marks are planted before the scan, so the checks below show that it clears both the
    // count and the flag of an entry it fills again.
    p.table.marked_count = 3;
    p.table.entries[1].marked = true;
    scan_directory(p);
    const TableState& t = p.table;
    EXPECT_EQ(names(), (Names{"...   ", "A       .TXT", "B       .TXT", "README.   "}));
    EXPECT_EQ(t.entry_count, 4);
    EXPECT_EQ(t.dir_count, 1);
    EXPECT_EQ(t.marked_count, 0);
    for (int i = 0; i < t.entry_count; ++i) EXPECT_FALSE(t.entries[i].marked) << i;
    // Size and waste add up to space: 8,192 + 4,096 = 12,288. The entry ".." adds nothing to the
    // size but a whole cluster of 2,048 to waste and space.
    EXPECT_EQ(t.total_size, 1u + 4096u + 4095u);
    EXPECT_EQ(t.total_waste, 2048u + 2047u + 0u + 1u);
    EXPECT_EQ(t.total_space, 2048u + 2048u + 4096u + 4096u);
    // B.TXT is dated today; so is "..", which is coloured but not counted.
    EXPECT_EQ(t.new_count, 1);
    EXPECT_EQ(t.new_size, 4096u);
    EXPECT_EQ(t.entries[0].colour, 0x0E);
    EXPECT_EQ(t.entries[3].flag_char, '*');
    EXPECT_EQ(std::string(p.screen.info_text[6]),
              "3 file(s): 8,192 bytes (1 new: 4,096 bytes)  1 directory");
}

TEST_F(Scan, NewScanStartsFromEmptyCountersAndTotals) {
    scan_directory(p);
    // A root has no ".." entry. SUB is dated today but is a directory, so the new count must be 0.
    // Counters left from the first scan would show here as 2 directories and a total size of
    // 8,202.
    list("C:\\*.*");
    scan_directory(p);
    EXPECT_EQ(names(), (Names{"SUB.   ", "ROOT    .TXT"}));
    EXPECT_EQ(p.table.dir_count, 1);
    EXPECT_EQ(p.table.new_count, 0);
    EXPECT_EQ(p.table.total_size, 10u);
    EXPECT_EQ(p.table.total_space, 2048u + 2048u);
}

TEST_F(Scan, SizesUseTheClusterOfTheFilesystemThatHoldsTheDirectory) {
    dos.add_dir("C:\\STICK");
    dos.add_file("C:\\STICK\\ONE.TXT", 1);
    // The directory gets figures unlike those of its drive. Its file of 1 byte must take 32,768
    // bytes, where the drive's own cluster would give 2,048, and ".." takes one such cluster too.
    dos.set_disk_figures("C:\\STICK", 32768, 9'000'000'000ULL);
    p.control.arg_drive = 3;  // C: named on the command line: the refresh reads nothing
    list("C:\\STICK\\*.*");
    scan_directory(p);
    ASSERT_EQ(p.table.entry_count, 2);
    EXPECT_STREQ(p.table.entries[1].total_text, "   32768");
    EXPECT_STREQ(p.table.entries[1].waste_text, "   32767");
    EXPECT_EQ(p.table.cluster_bytes, 32768u);
    EXPECT_EQ(p.table.free_bytes, 9'000'000'000ULL);
    EXPECT_EQ(p.table.total_space, 2u * 32768u);
}

TEST_F(Scan, FullTableWarnsOnceAfterThe675thRecord) {
    const std::string warning =
        "\r\n\r\nWarning!! More than 675 files and subdirectories found\r\n"
        "VELK cannot list them all.  Suggest you do some cleaning up!!\r\n"
        "                    Please press a key... ";
    struct Case {
        int files;
        int listed;
        bool warned;
    };
    // The warning depends on the table being full, not on a record being left out: exactly 675
    // files already bring it, although all of them are listed.
    const Case cases[] = {{674, 674, false}, {675, 675, true}, {700, 675, true}};
    char drive = 'D';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        // Each case gets a fresh drive, so files of the earlier cases are not found again, and
        // listing its root adds no ".." to the count.
        dos.add_drive(drive, 512, 1000);
        for (int i = 0; i < c.files; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "%c:\\F%d.DAT", drive, i);
            dos.add_file(path, 1);
        }
        char pattern[8];
        std::snprintf(pattern, sizeof pattern, "%c:\\*.*", drive);
        list(pattern);
        video.memory_console.output.clear();
        // Two keys are offered so that the number left shows how many the warning took: one left
        // means a single wait, two mean none.
        video.keys = {k_space, k_enter};
        scan_directory(p);
        EXPECT_EQ(p.table.entry_count, c.listed);
        EXPECT_EQ(video.memory_console.output, c.warned ? warning : "");
        EXPECT_EQ(video.keys.size(), c.warned ? 1u : 2u);  // one key taken for the warning
        // File numbers start at 0, so 674 files end with F673. Both 675 and 700 files end with
        // F674, which shows that the first 675 found are the ones kept.
        EXPECT_STREQ(p.table.entries[c.listed - 1].name, c.files == 674 ? "F673    " : "F674    ");
        ++drive;
    }
}

// A listing to standard output has no keys: the warning is its two lines alone, and the scan
// goes on at once (an empty key script would throw if it waited).
TEST_F(Scan, FullTableWarningOfAListingToStandardOutputWaitsForNoKey) {
    dos.add_drive('D', 512, 1000);
    for (int i = 0; i < 680; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "D:\\F%d.DAT", i);
        dos.add_file(path, 1);
    }
    list("D:\\*.*");
    p.control.listing_only = 1;
    video.memory_console.output.clear();
    video.keys.clear();
    scan_directory(p);
    EXPECT_EQ(p.table.entry_count, 675);
    EXPECT_EQ(video.memory_console.output,
              "Warning!! More than 675 files and subdirectories found\r\n"
              "VELK cannot list them all.  Suggest you do some cleaning up!!\r\n");
}

TEST_F(Scan, NothingFoundBlanksTheScreenRestoresTheCursorAndEnds) {
    // A directory without a match and a directory that does not exist must end the same way.
    for (const char* pattern : {"C:\\SUB\\*.BAK", "C:\\NOWHERE\\*.*"}) {
        SCOPED_TRACE(pattern);
        // The screen and the cursor start with values the scan must replace; otherwise a scan that
        // left them alone could pass the checks below.
        for (int i = 0; i < video.rows() * video_cols; ++i) video.store(i, 'Z', 0x4E);
        video.cursor_shape = 0x2000;
        video.memory_console.output.clear();
        list(pattern);
        try {
            // The scan ends the program by throwing ProgramExit, so reaching the line after the
            // call is itself a failure.
            scan_directory(p);
            ADD_FAILURE() << "the scan returned";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, exit_failure);
        }
        EXPECT_EQ(video.memory_console.output, "No files found.\r\n");
        EXPECT_EQ(video.cursor_shape, 0x0607);
        EXPECT_EQ(video.row_text(5), std::string(80, ' '));
        EXPECT_EQ(video.row_text(24), std::string(80, ' '));
    }
}

TEST_F(Scan, SortingScreenOnlyWhenTheListIsSorted) {
    struct Case {
        int sort_mode;
        const char* pattern;
        bool shown;
    };
    const Case cases[] = {{9, "C:\\SUB\\*.*", false},
                          {1, "C:\\SUB\\*.*", true},
                          {14, "C:\\ROOT.TXT", true}};  // even for a single entry
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort_mode);
        for (int i = 0; i < video.rows() * video_cols; ++i) video.store(i, 'Z', 0x07);
        // Clearing the string lets the watched DOS take a new snapshot; without it each later case
        // would be compared with the row of the first.
        dos.row_10_while_reading.clear();
        p.control.sort_mode = static_cast<int16_t>(c.sort_mode);
        list(c.pattern);
        scan_directory(p);
        // The row is read at the first find next, before the number of entries can be known, which
        // is why even a single match shows the message in a sorted mode. Without a sort the Z
        // filling must still be there.
        EXPECT_EQ(dos.row_10_while_reading,
                  c.shown ? "Sorting .." + std::string(70, ' ') : std::string(80, 'Z'));
    }
}

TEST_F(Scan, NewDirectoryGetsItsTitlePathOnceWhileTheOldOneKeepsIt) {
    std::strcpy(p.screen.title_path, "C:\\OLD\\*.*");
    p.screen.title_ready = 1;
    // The pattern is already C:\SUB here, yet the old title stays: the dir_changed flag decides,
    // not a comparison of paths.
    scan_directory(p);
    EXPECT_STREQ(p.screen.title_path, "C:\\OLD\\*.*");
    EXPECT_EQ(dos.full_path_calls, 0);

    p.control.dir_changed = 1;
    scan_directory(p);
    EXPECT_STREQ(p.screen.title_path, "C:\\SUB\\*.*");
    EXPECT_EQ(p.screen.title_ready, 1);
    EXPECT_EQ(dos.full_path_calls, 1);
    // The 19 characters are the 9 of "VELK 9.1 " and the 10 of the path, so the rest of the row is
    // left unchecked.
    EXPECT_EQ(video.row_text(0).substr(0, 19), "VELK 9.1 C:\\SUB\\*.*");
}

}  // namespace
}  // namespace velk
