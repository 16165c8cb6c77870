// The six sorts and apply_sort: compared with a plain exchange procedure that builds both keys
// at every comparison, on random tables full of ties, and the cases where the order is easy
// to get wrong (ties, padded names, directories, sizes across digit counts, empty tables).
#include "table/sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/memory/memory_video.h"
#include "support/null_dos.h"

namespace velk {
namespace {

// --- The reference: the exchange procedure as plainly as it can be written. ---

std::string name_key(const FileEntry& e) {
    // Strings compare their characters as unsigned, so '.' (0x2E) comes before 0xFE and every
    // directory key is below every file key. Both prefixes have eight characters, so within each
    // group the name decides. The strnlen calls keep the reading inside a field that has no
    // terminator.
    std::string key(8, e.kind_mark == 'x' ? '.' : '\xFE');
    return key + std::string(e.name, strnlen(e.name, sizeof e.name)) +
           std::string(e.ext, strnlen(e.ext, sizeof e.ext));
}

// The extension is padded to three characters, so the name starts at the same place in each key,
// and entries without an extension come first because a space is below the letters. Directories
// get no place of their own here.
std::string ext_key(const FileEntry& e) {
    return std::string(e.ext, strnlen(e.ext, sizeof e.ext)) +
           std::string(e.name, strnlen(e.name, sizeof e.name));
}

// Date and time are digits of fixed width with the year first, so comparing the text is comparing
// the age: "199304150905" is earlier than "199304151330".
std::string age_key(const FileEntry& e) {
    return std::string(e.date_key, strnlen(e.date_key, sizeof e.date_key)) +
           std::string(e.time_key, strnlen(e.time_key, sizeof e.time_key));
}

// The size key by the value of the chosen column; a directory below every file.
std::tuple<int, uint64_t> size_key(const FileEntry& e, int size_mode) {
    // All directories share one key and tie with each other. The leading 0 also puts them below an
    // empty file, whose key is {1, 0}.
    if (std::string(e.size_text) == "...dir...") return {0, 0};
    // Mode 0 takes the size, 1 and 4 the waste, and any other value the total.
    uint64_t value = size_mode == 0                       ? e.size_value
                     : (size_mode == 1 || size_mode == 4) ? e.waste_value
                                                          : e.total_value;
    return {1, value};
}

// Whether the records at i (a) and at j (b) are exchanged in the given mode.
bool exchange_test(const FileEntry& a, const FileEntry& b, int mode, int size_mode) {
    // The comparisons are strict, so equal keys are never exchanged. Modes 1 to 3 put the smaller
    // key first, but 4 to 6 put the larger first: newest, highest attribute, best efficiency.
    // Adding 10 turns each of them round.
    switch (mode) {
        case 1: return name_key(a) > name_key(b);
        case 11: return name_key(b) > name_key(a);
        case 2: return size_key(a, size_mode) > size_key(b, size_mode);
        case 12: return size_key(b, size_mode) > size_key(a, size_mode);
        case 3: return ext_key(a) > ext_key(b);
        case 13: return ext_key(b) > ext_key(a);
        case 4: return age_key(b) > age_key(a);
        case 14: return age_key(a) > age_key(b);
        case 5: return b.attrib > a.attrib;
        case 15: return b.attrib < a.attrib;
        case 6: return b.efficiency > a.efficiency;
        case 16: return b.efficiency < a.efficiency;
    }
    return false;
}

void reference_sort(std::vector<FileEntry>& table, int mode, int size_mode) {
    // Slot i is compared with every later slot and exchanged at once, so the following comparisons
    // use the record that has just arrived. This can move equal records past each other, and the
    // order it leaves them in is the one the real sorts must match. Writing the bound as i + 1 <
    // size keeps an empty table from wrapping the unsigned count.
    for (std::size_t i = 0; i + 1 < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (exchange_test(table[i], table[j], mode, size_mode)) {
                FileEntry scratch = table[i];
                table[i] = table[j];
                table[j] = scratch;
            }
}

// --- Records as the scan stores them. ---

// A size text as the scan forms it, cut to the field (the sizes used here fit).
template <std::size_t N>
void put_number(char (&field)[N], uint64_t value) {
    // Values are right-aligned to eight places, so 100 becomes five spaces and "100", while a
    // longer number such as 1000000000 simply takes more room. The precision N - 1 leaves space
    // for the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%8llu", static_cast<unsigned long long>(value));
    std::snprintf(field, N, "%.*s", static_cast<int>(N - 1), text);
}

FileEntry file(const char* found, uint64_t size, uint64_t cluster = 512) {
    FileEntry e;
    const char* dot = std::strrchr(found, '.');
    // The last dot splits the name. The entry ".." is kept whole, since a split would leave "." as
    // its name. A name with a dot is padded to eight and one without is not, so "A." and "A" are
    // stored differently although both have a blank extension.
    if (dot && std::strcmp(found, "..") != 0) {
        std::snprintf(e.name, sizeof e.name, "%-8.*s", static_cast<int>(dot - found), found);
        std::snprintf(e.ext, sizeof e.ext, "%-3s", dot + 1);
    } else {
        std::snprintf(e.name, sizeof e.name, "%s", found);
        std::snprintf(e.ext, sizeof e.ext, "   ");
    }
    // The size is rounded up to whole clusters: 1,000 bytes at 512 give 1,024 and a waste of 24.
    // An empty file takes no cluster, so its total is 0 and the efficiency below must avoid
    // dividing by it. The cluster itself must not be 0.
    uint64_t total = (size + cluster - 1) / cluster * cluster;
    e.size_value = size;
    e.total_value = total;
    e.waste_value = total - size;
    put_number(e.size_text, size);
    put_number(e.total_text, total);
    put_number(e.waste_text, total - size);
    std::snprintf(e.date_key, sizeof e.date_key, "19930415");
    std::snprintf(e.time_key, sizeof e.time_key, "1200");
    e.efficiency = total ? 100.0f * static_cast<float>(size) / static_cast<float>(total) : 0.0f;
    e.colour = e.base_colour = 7;
    return e;
}

FileEntry directory(const char* found) {
    // The record starts as an empty file, so the name is split and padded by the same rules, and
    // then the fields that make it a directory are replaced. The reference's size key recognises
    // the "...dir..." text and its name key the kind mark, so both must be set.
    FileEntry e = file(found, 0);
    std::snprintf(e.size_text, sizeof e.size_text, "...dir...");
    std::snprintf(e.total_text, sizeof e.total_text, "...dir...");
    std::snprintf(e.waste_text, sizeof e.waste_text, "...dir...");
    e.kind_mark = 'x';
    e.attrib = 0x10;
    e.efficiency = 0.0f;
    e.size_value = e.waste_value = e.total_value = 0;
    return e;
}

// Each test record carries its own number in row and col, which travel with it.
int id_of(const FileEntry& e) { return e.row | e.col << 8; }
// The number is split over two bytes: 600 is stored as row 88 and col 2, and id_of gives 2 * 256 +
// 88 back. Any row or col a record had before is lost.
void set_id(FileEntry& e, int id) {
    e.row = static_cast<uint8_t>(id & 0xFF);
    e.col = static_cast<uint8_t>(id >> 8);
}

// The fields are compared one by one because padding between them may differ in equal records. Row
// and col are among them, so two records with equal keys in the wrong order are still told apart.
bool same_record(const FileEntry& a, const FileEntry& b) {
    // Byte for byte, the efficiency too: the records must agree exactly.
    auto eq = [](const auto& x, const auto& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
    };
    return eq(a.name, b.name) && eq(a.ext, b.ext) && eq(a.size_text, b.size_text) &&
           eq(a.total_text, b.total_text) && eq(a.waste_text, b.waste_text) &&
           eq(a.time_text, b.time_text) && eq(a.time_key, b.time_key) &&
           eq(a.date_text, b.date_text) && a.attrib == b.attrib && a.flag_char == b.flag_char &&
           a.kind_mark == b.kind_mark && eq(a.date_key, b.date_key) && a.colour == b.colour &&
           a.base_colour == b.base_colour && a.row == b.row && a.col == b.col &&
           eq(a.efficiency, b.efficiency) && a.marked == b.marked && a.size_value == b.size_value &&
           a.waste_value == b.waste_value && a.total_value == b.total_value;
}

struct Sort : ::testing::Test {
    MemoryVideo video;
    NullDos dos;
    Program p{video, dos};

    // The numbering follows the loaded order, so ids() after a sort tells where each record came
    // from. Entries beyond the new count keep their old contents, and the table given must not
    // exceed the capacity.
    void load(const std::vector<FileEntry>& table) {
        for (std::size_t k = 0; k < table.size(); ++k) {
            p.table.entries[k] = table[k];
            set_id(p.table.entries[k], static_cast<int>(k));
        }
        p.table.entry_count = static_cast<int16_t>(table.size());
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (int k = 0; k < p.table.entry_count; ++k) out.push_back(id_of(p.table.entries[k]));
        return out;
    }
    std::vector<FileEntry> table() const {
        return {p.table.entries.begin(), p.table.entries.begin() + p.table.entry_count};
    }
    void sort(int mode) {
        p.control.sort_mode = static_cast<int16_t>(mode);
        apply_sort(p);
    }
};

// --- Random tables full of ties against the reference. ---

std::vector<FileEntry> random_table(std::mt19937& rng, int count) {
    static const char* const names[] = {"A",   "B",     "AB",     "ABC", "A.C",         "AB.TXT",
                                        "B.A", "B.TXT", "README", "A.",  "ABCDEFGH.ZZ", "Z"};
    // The sizes lie around the cluster of 512 and around a change in the number of digits. Sizes
    // 1, 511 and 512 all have a total of 512, which gives ties by total that are not ties by size.
    static const uint64_t sizes[] = {0, 1, 511, 512, 513, 99999999, 100000000, 1000000000};
    static const char* const dates[] = {"19930415", "19930416", "19801231"};
    static const char* const times[] = {"0905", "1330", "1200"};
    static const int16_t attribs[] = {0, 1, 2, 3, 4, 7};
    // Both ends of the distribution are included, hence the - 1.
    auto pick = [&rng](auto& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(rng)];
    };
    std::vector<FileEntry> table;
    for (int k = 0; k < count; ++k) {
        bool is_dir = rng() % 5 == 0;
        FileEntry e = is_dir ? directory(pick(names)) : file(pick(names), pick(sizes));
        if (is_dir)
            e.attrib = static_cast<int16_t>(0x10 + rng() % 4);
        else
            e.attrib = pick(attribs);
        std::snprintf(e.date_key, sizeof e.date_key, "%s", pick(dates));
        std::snprintf(e.time_key, sizeof e.time_key, "%s", pick(times));
        // About a third of the records are marked and recoloured, so a sort that moved only the
        // keys and left these fields behind would be noticed.
        if (rng() % 3 == 0) {
            e.marked = true;
            e.colour = 1;
        }
        table.push_back(e);
    }
    return table;
}

TEST_F(Sort, MatchesTheExchangeProcedureOnRandomTables) {
    // The fixed seed gives the same tables on every run of the same build, so a failure can be
    // repeated.
    std::mt19937 rng(20261222);
    for (int mode : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}) {
        for (int size_mode : {0, 1, 2, 4}) {
            // The size mode matters only to modes 2 and 12, so the others run once, with 0. That
            // leaves 10 + 2 * 4 = 18 combinations of 40 tables each.
            if (size_mode != 0 && mode % 10 != 2) continue;
            for (int round = 0; round < 40; ++round) {
                // The first 38 rounds take 0 to 39 records, which can include empty tables and
                // single entries; the last two fill the table to its capacity.
                int count = round < 38 ? static_cast<int>(rng() % 40) : table_capacity;
                std::vector<FileEntry> start = random_table(rng, count);
                load(start);
                // The expected table is copied back after loading, not taken from start, because
                // only the loaded records carry their numbers.
                std::vector<FileEntry> expected = table();
                reference_sort(expected, mode, size_mode);
                p.control.size_mode = static_cast<int16_t>(size_mode);
                sort(mode);
                std::vector<FileEntry> got = table();
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t k = 0; k < got.size(); ++k)
                    ASSERT_TRUE(same_record(got[k], expected[k]))
                        << "mode " << mode << " size_mode " << size_mode << " count " << count
                        << " position " << k << ": id " << id_of(got[k]) << ", expected "
                        << id_of(expected[k]);
            }
        }
    }
}

// --- Cases. ---

// For every mode, keys "later, later, earlier" in that mode's order end as the earlier one,
// then the second, then the first: the procedure's own tie order.
TEST_F(Sort, TiesEndInTheExchangeProceduresOrder) {
    struct Case {
        int mode;
        FileEntry later, earlier;
    };
    // The three helpers build records that differ only in the field under test, so no other key
    // can decide the order.
    auto with_attrib = [](int16_t a) {
        FileEntry e = file("F", 10);
        e.attrib = a;
        return e;
    };
    auto with_age = [](const char* d) {
        FileEntry e = file("F", 10);
        std::snprintf(e.date_key, sizeof e.date_key, "%s", d);
        return e;
    };
    auto with_eff = [](float f) {
        FileEntry e = file("F", 10);
        e.efficiency = f;
        return e;
    };
    const Case cases[] = {
        {1, file("B", 0), file("A", 0)},
        {11, file("A", 0), file("B", 0)},
        {2, file("F", 20), file("F", 10)},
        {12, file("F", 10), file("F", 20)},
        {3, file("A.B", 0), file("A.A", 0)},
        {13, file("A.A", 0), file("A.B", 0)},
        {4, with_age("19930101"), with_age("19940101")},
        {14, with_age("19940101"), with_age("19930101")},
        {5, with_attrib(1), with_attrib(2)},
        {15, with_attrib(2), with_attrib(1)},
        {6, with_eff(50.0f), with_eff(90.0f)},
        {16, with_eff(90.0f), with_eff(50.0f)},
    };
    for (const Case& c : cases) {
        // In mode 1 the table is B0 B1 A2. Slot 0 leaves B1 where it is, then exchanges B0 with
        // A2, giving A2 B1 B0, and the equal pair stays so. A stable sort would give 2, 0, 1
        // instead.
        load({c.later, c.later, c.earlier});
        sort(c.mode);
        EXPECT_EQ(ids(), (std::vector<int>{2, 1, 0})) << "mode " << c.mode;
    }
}

TEST_F(Sort, NamesSortAsStoredWithTheirPadding) {
    // The keys after the common prefix are "AB" with 3 spaces, "AB" with 6 spaces and "TXT", and
    // "ABC" with 3 spaces. The first is the beginning of the second and so comes before it, and a
    // space is below C.
    load({file("ABC", 0), file("AB.TXT", 0), file("AB", 0)});
    sort(1);
    EXPECT_EQ(ids(), (std::vector<int>{2, 1, 0}));  // AB, AB.TXT, ABC
}

TEST_F(Sort, NameSortPutsDirectoriesFirstAndReversedLast) {
    load({file("A", 0), directory(".."), file("Z.Z", 0), directory("ZZ"), directory("B")});
    sort(1);
    EXPECT_EQ(ids(), (std::vector<int>{1, 4, 3, 0, 2}));
    // The sort works on the table in place, so the start order is loaded again. No two keys are
    // equal here, which makes the reversed order the exact mirror of the first.
    load({file("A", 0), directory(".."), file("Z.Z", 0), directory("ZZ"), directory("B")});
    sort(11);
    EXPECT_EQ(ids(), (std::vector<int>{2, 0, 3, 4, 1}));
}

TEST_F(Sort, SizeSortOrdersByValueAcrossDigitCounts) {
    // Compared as text, 100000000 would come before 99999999, because 1 is below 9. The directory
    // must also stay below ZERO, although both have the value 0.
    const std::vector<FileEntry> start = {file("NINE", 100000000), file("TEN", 1000000000),
                                          file("EIGHT", 99999999), file("ZERO", 0),
                                          directory("DIR"),        file("SEVEN", 9999999)};
    load(start);
    sort(2);
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 5, 2, 0, 1}));
    load(start);
    sort(12);
    EXPECT_EQ(ids(), (std::vector<int>{1, 0, 2, 5, 3, 4}));
}

TEST_F(Sort, SizeSortUsesTheColumnOfTheSizeMode) {
    // Each column gives its own order.
    //            size   total  waste
    //   0 A       100    4096   3996
    //   1 B      1000    1024     24
    //   2 C       500     512     12
    //   3 D      5000    8192   3192
    const std::vector<FileEntry> start = {file("A", 100, 4096), file("B", 1000, 512),
                                          file("C", 500, 512), file("D", 5000, 4096)};
    struct Case {
        int size_mode;
        std::vector<int> order;
    };
    const Case cases[] = {{0, {0, 2, 1, 3}},
                          {1, {2, 1, 3, 0}},
                          {4, {2, 1, 3, 0}},
                          {2, {2, 1, 0, 3}},
                          {3, {2, 1, 0, 3}}};  // any other value: the total
    for (const Case& c : cases) {
        load(start);
        p.control.size_mode = static_cast<int16_t>(c.size_mode);
        sort(2);
        EXPECT_EQ(ids(), c.order) << "size_mode " << c.size_mode;
    }
    // Equal totals of different sizes are equal keys and stay as they were.
    load({file("B", 1000), file("A", 600), file("C", 1100)});
    // Sizes 1,000 and 600 both round up to 1,024 and 1,100 rounds up to 1,536, so nothing moves;
    // by size alone, A would come first.
    p.control.size_mode = 2;
    sort(2);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
}

TEST_F(Sort, EfficiencyPutsDirectoriesAndEmptyFilesLastThenFirstReversed) {
    // EMPTY and ".." both have efficiency 0, so their order comes from the exchanges and not from
    // a rule. In mode 6 FULL first changes places with "..", then HALF does, which carries ".." to
    // the end behind EMPTY. In mode 16 ".." is never exchanged and stays first.
    const std::vector<FileEntry> start = {directory(".."), file("FULL", 512), file("EMPTY", 0),
                                          file("HALF", 256)};
    load(start);
    sort(6);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 2, 0}));
    load(start);
    sort(16);
    EXPECT_EQ(ids(), (std::vector<int>{0, 2, 3, 1}));
}

TEST_F(Sort, ApplySortTwelveIsLargestFirst) {
    load({file("S", 10), directory("D"), file("L", 5000), file("M", 700)});
    sort(12);
    EXPECT_EQ(ids(), (std::vector<int>{2, 3, 0, 1}));
}

TEST_F(Sort, ApplySortLeavesTheOrderForUnsortedAndUnknownModes) {
    // Besides the unsorted mode 9 these are values next to the valid ranges 1 to 6 and 11 to 16,
    // and a negative one.
    for (int mode : {9, 0, 7, 10, 17, 19, -1, 21}) {
        load({file("B", 2), file("A", 1), directory("C")});
        p.control.active_mode = 1;
        p.control.active_index = 2;
        sort(mode);
        EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2})) << "mode " << mode;
        // Active mode stays on because no sort procedure runs; each of them would have ended it,
        // even without moving a record.
        EXPECT_EQ(p.control.active_mode, 1) << "mode " << mode;
    }
}

using SortProcedure = void (*)(Program&);
struct Procedure {
    SortProcedure run;
    int mode;
};
// Each procedure is listed with its forward mode; its reversed mode is that number plus 10.
const Procedure procedures[] = {{sort_by_name, 1}, {sort_by_size, 2},   {sort_by_ext, 3},
                                {sort_by_age, 4},  {sort_by_attrib, 5}, {sort_by_efficiency, 6}};

TEST_F(Sort, EmptyAndOneEntryTablesEndActiveMode) {
    for (const Procedure& s : procedures) {
        for (int count : {0, 1}) {
            load(count ? std::vector<FileEntry>{file("A", 1)} : std::vector<FileEntry>{});
            // The procedures are called directly, so the mode must be set to one that belongs to
            // the procedure; here it is the reversed one. The active index of 5 lies outside both
            // tables and must come back to 0.
            p.control.sort_mode = static_cast<int16_t>(s.mode + 10);
            p.control.active_mode = 1;
            p.control.active_index = 5;
            s.run(p);
            EXPECT_EQ(p.control.active_mode, 0);
            EXPECT_EQ(p.control.active_index, 0);
            EXPECT_EQ(ids(), count ? std::vector<int>{0} : std::vector<int>{});
        }
    }
}

TEST_F(Sort, ASortCalledWithAnotherSortModeMovesNothingButEndsActiveMode) {
    // Every key here would reorder the table in either direction.
    FileEntry a = file("A.A", 10), b = file("B.B", 20), c = directory("C");
    std::snprintf(b.date_key, sizeof b.date_key, "19940101");
    b.attrib = 1;
    for (const Procedure& s : procedures) {
        for (int mode : {1, 2, 3, 4, 5, 6, 9, 11, 12, 13, 14, 15, 16}) {
            // The remainder skips both the procedure's own mode and its reverse: for sort_by_size
            // these are 2 and 12. Mode 9 is kept, since it belongs to no procedure.
            if (mode % 10 == s.mode) continue;
            load({b, a, c});
            p.control.sort_mode = static_cast<int16_t>(mode);
            p.control.active_mode = 1;
            p.control.active_index = 1;
            // The procedure is called past apply_sort, so it must itself find that sort_mode is
            // not one of its own, and it still has to reset the active mode and index.
            s.run(p);
            EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2})) << "sort " << s.mode << " mode " << mode;
            EXPECT_EQ(p.control.active_mode, 0);
            EXPECT_EQ(p.control.active_index, 0);
        }
    }
}

TEST_F(Sort, MarkingAndScreenPlaceTravelWithTheRecord) {
    FileEntry marked = file("B", 10);
    marked.marked = true;
    marked.colour = 1;
    marked.base_colour = 14;
    load({marked, file("A", 20)});
    // The screen place is set after loading because load writes the record number into the same
    // two fields.
    p.table.entries[0].row = 7;
    p.table.entries[0].col = 41;
    sort(1);
    const FileEntry& moved = p.table.entries[1];
    EXPECT_EQ(std::string(moved.name), "B");
    EXPECT_TRUE(moved.marked);
    EXPECT_EQ(moved.colour, 1);
    EXPECT_EQ(moved.base_colour, 14);
    EXPECT_EQ(moved.row, 7);
    EXPECT_EQ(moved.col, 41);
    // The record that moved up must bring its own unmarked state and colour, which shows that
    // whole records change places.
    EXPECT_FALSE(p.table.entries[0].marked);
    EXPECT_EQ(p.table.entries[0].colour, 7);
}

}  // namespace
}  // namespace velk
