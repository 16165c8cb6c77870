// Reading real images made by mkfs.fat and filled by mtools: every directory's entries equal
// what `mdir -a` and `mattrib` show, the cluster size and free space equal fsck.fat's and
// mdir's figures, paths resolve without regard to case, and file contents equal mtools' copy.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "fat_image.h"
#include "platform/dos.h"
#include "platform/fat/fat_volume.h"
#include "platform/memory/memory_block_device.h"

namespace velk {
namespace {

using namespace fat_test;

// Each test builds an image, mounts a copy of its bytes in memory, and compares what FatVolume
// reports with an external tool's answer about the image file or with values fixed when the image
// was built. No test writes to the volume, so the copy and the file stay equal. Directories are
// handled as the numbers resolve_directory returns, with 0 for the root. The paths below drive the
// listing and attribute tests: the empty one is the root, and one is in lower case so that lookup
// has to ignore case.
const std::vector<std::string> tree[] = {{}, {"SUB"}, {"sub", "nested"}, {"MANY"}};

// Each UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair gives two. The names in the
// test tree are plain ASCII and come through unchanged.
std::string ascii(const std::u16string& text) {
    std::string s;
    for (char16_t c : text) s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

// No parts give "/", and {"sub", "nested"} gives "/sub/nested": the separator goes only before the
// second and later parts.
std::string mtools_path(const std::vector<std::string>& parts) {
    std::string path = "/";
    for (std::size_t i = 0; i < parts.size(); ++i) path += (i ? "/" : "") + parts[i];
    return path;
}

class FatReadTest : public ::testing::TestWithParam<ImageKind> {
protected:
    void SetUp() override {
        image = build_image(dir, GetParam());
        device = std::make_unique<MemoryBlockDevice>(load(image.file));
        FatMountOptions options;
        // The mount is given the partition number and not image.offset, so the start has to come
        // from the partition table that build_image wrote.
        if (GetParam() == ImageKind::mbr16) options.partition = 1;
        std::string reason;
        volume = FatVolume::mount(*device, options, reason);
        ASSERT_NE(volume, nullptr) << reason;
    }
    ScratchDir dir;
    BuiltImage image;
    std::unique_ptr<MemoryBlockDevice> device;
    // Declared after device so that it is destroyed first, as it was mounted on *device.
    std::unique_ptr<FatVolume> volume;
};

TEST_P(FatReadTest, TypeIsTheOneMkfsMade) {
    // disk16 and mbr16 both end in the last branch: the partition table does not change the FAT
    // type.
    FatType expected = GetParam() == ImageKind::floppy12 ? FatType::fat12
                       : GetParam() == ImageKind::disk32 ? FatType::fat32
                                                         : FatType::fat16;
    EXPECT_EQ(volume->type(), expected);
}

TEST_P(FatReadTest, EveryDirectoryListsWhatMdirLists) {
    for (const auto& parts : tree) {
        SCOPED_TRACE(mtools_path(parts));
        uint32_t directory = 0;
        ASSERT_TRUE(volume->resolve_directory(parts, directory).ok());
        FatListing listing;
        ASSERT_TRUE(volume->list_directory(directory, listing).ok());
        EXPECT_EQ(listing.damage, "");
        // The volume's listing also holds the label entry, which mdir does not list as a file. The
        // mask leaves out attr_volume to drop it, but keeps hidden and system entries, which mdir
        // -a shows.
        std::vector<FatEntry> shown;
        for (const FatEntry& e : listing.entries)
            if (fat_mask_admits(attr_hidden | attr_system | attr_directory, e.attributes))
                shown.push_back(e);
        std::vector<MdirEntry> expected = mdir(image, mtools_path(parts));
        // Fatal, because the loop indexes both lists with one counter. Comparing by position also
        // checks that the order is the same.
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const FatEntry& e = shown[i];
            const MdirEntry& m = expected[i];
            SCOPED_TRACE(m.name);
            EXPECT_EQ(upper(e.name), m.name);
            EXPECT_EQ((e.attributes & attr_directory) != 0, m.directory);
            if (!m.directory) {
                EXPECT_EQ(e.size, m.size);
            }
            // A FAT date keeps years since 1980 from bit 9, the month in bits 5 to 8 and the day
            // in bits 0 to 4: 2023-05-06 is 43 * 512 + 5 * 32 + 6 = 22182.
            EXPECT_EQ(1980 + (e.date >> 9), m.year);
            EXPECT_EQ((e.date >> 5) & 0x0F, m.month);
            EXPECT_EQ(e.date & 0x1F, m.day);
            // The hour starts at bit 11 and the minute at bit 5. The low five bits count
            // two-second steps and are not compared, since MdirEntry has no seconds.
            EXPECT_EQ(e.time >> 11, m.hour);
            EXPECT_EQ((e.time >> 5) & 0x3F, m.minute);
            EXPECT_EQ(ascii(e.long_name), m.long_name);
        }
    }
}

TEST_P(FatReadTest, AttributesAreWhatMattribShows) {
    for (const auto& parts : tree) {
        SCOPED_TRACE(mtools_path(parts));
        uint32_t directory = 0;
        ASSERT_TRUE(volume->resolve_directory(parts, directory).ok());
        FatListing listing;
        ASSERT_TRUE(volume->list_directory(directory, listing).ok());
        auto letters = mattrib(image, parts.empty() ? "" : mtools_path(parts));
        int compared = 0;
        for (const FatEntry& e : listing.entries) {
            // The key is the long name where there is one, else the short name, upper-cased as
            // mattrib does with its keys.
            std::string key = upper(e.long_name.empty() ? e.name : ascii(e.long_name));
            auto found = letters.find(key);
            if (found == letters.end()) continue;
            std::string mine;
            if (e.attributes & attr_read_only) mine += 'R';
            if (e.attributes & attr_hidden) mine += 'H';
            if (e.attributes & attr_system) mine += 'S';
            if (e.attributes & attr_archive) mine += 'A';
            EXPECT_EQ(mine, found->second) << key;
            ++compared;
        }
        // Unmatched entries are skipped above, so without this check a parse that found nothing
        // would pass.
        EXPECT_GT(compared, 0);
    }
}

TEST_P(FatReadTest, ClusterSizeAndFreeSpaceAreMinfoFsckAndMdirFigures) {
    FsckVerdict verdict = fsck(image);
    ASSERT_EQ(verdict.status, 0) << verdict.output;
    // A match holds iterators into the string it searched, so verdict.output has to stay alive and
    // unchanged while m is read.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(verdict.output, m, std::regex(R"(([0-9]+) bytes per cluster)")));
    EXPECT_EQ(volume->bytes_per_cluster(), std::stoul(m[1]));
    EXPECT_EQ(volume->cluster_count(), verdict.total_clusters);
    Command info = run("minfo " + image.mtools_image() + " ::");
    std::smatch sector, cluster;
    ASSERT_TRUE(
        std::regex_search(info.output, sector, std::regex(R"(sector size: ([0-9]+) bytes)")))
        << info.output;
    ASSERT_TRUE(
        std::regex_search(info.output, cluster, std::regex(R"(cluster size: ([0-9]+) sectors)")));
    // minfo gives the size in two factors: 512-byte sectors and 4 sectors per cluster would make
    // 2048.
    EXPECT_EQ(volume->bytes_per_cluster(), std::stoul(sector[1]) * std::stoul(cluster[1]));
    uint64_t free = 0;
    ASSERT_TRUE(volume->free_bytes(free).ok());
    EXPECT_EQ(free, (verdict.total_clusters - verdict.used_clusters) * volume->bytes_per_cluster());
    if (GetParam() != ImageKind::disk32) {  // on FAT32 mdir shows FSInfo's figure
        Command c = run("mdir -a " + image.mtools_image() + " ::/");
        ASSERT_TRUE(std::regex_search(c.output, m, std::regex(R"(([0-9 ]+) bytes free)")));
        // mdir groups digits with blanks, so "1 234 567" has to become 1234567 before it is
        // converted.
        std::string digits;
        for (char ch : std::string(m[1]))
            if (ch != ' ') digits += ch;
        EXPECT_EQ(free, std::stoull(digits));
    }
}

TEST_P(FatReadTest, FileContentsAreWhatMcopyCopiesOut) {
    // The sizes cover different endings: 70000 bytes leave the last cluster partly filled, 4096
    // fill whole clusters where the cluster size divides it, and an empty file has no data to
    // read. The last name reaches a file with a long name through its short one.
    for (const char* name : {"BIG.BIN", "EXACT.BIN", "README.TXT", "EMPTY.DAT", "LONGFI~1.TXT"}) {
        SCOPED_TRACE(name);
        FatEntry entry;
        ASSERT_TRUE(volume->find_entry(0, name, entry).ok());
        std::string mine;
        FatResult r = volume->read_file(entry, [&](const uint8_t* p, std::size_t n) {
            mine.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        ASSERT_TRUE(r.ok()) << r.reason;
        std::string out = dir.path("out.bin");
        // -n overwrites without asking; out.bin is left from the previous name in the loop.
        Command c = run("mcopy -n " + image.mtools_image() + " " +
                        fat_test::quoted(std::string("::/") + name) + " " + fat_test::quoted(out));
        ASSERT_EQ(c.status, 0) << c.output;
        std::vector<uint8_t> theirs = load(out);
        EXPECT_EQ(mine, std::string(theirs.begin(), theirs.end()));
    }
}

TEST_P(FatReadTest, PathsResolveWithoutRegardToCase) {
    uint32_t nested = 0, again = 0;
    ASSERT_TRUE(volume->resolve_directory({"sub", "NeStEd"}, nested).ok());
    // ".." leads from NESTED back to SUB and "." stays put, so both paths must end at the same
    // number.
    ASSERT_TRUE(volume->resolve_directory({"SUB", "NESTED", "..", "NESTED", "."}, again).ok());
    EXPECT_EQ(nested, again);
    FatEntry deep;
    EXPECT_TRUE(volume->find_entry(nested, "deep.txt", deep).ok());
    EXPECT_EQ(deep.name, "DEEP.TXT");
    uint32_t none = 0;
    EXPECT_EQ(volume->resolve_directory({"SUB", "NOPE"}, none).dos_error, fat_error_path_not_found);
    // A file used as a directory gives the same error as a missing directory. Only a missing name
    // looked up by find_entry gives "file not found".
    EXPECT_EQ(volume->resolve_directory({"README.TXT"}, none).dos_error, fat_error_path_not_found);
    EXPECT_EQ(volume->find_entry(0, "NOPE.TXT", deep).dos_error, fat_error_file_not_found);
}

TEST_P(FatReadTest, FactsOfTheInformationBox) {
    FatEntry big;
    ASSERT_TRUE(volume->find_entry(0, "big.bin", big).ok());
    FatEntryFacts f = volume->facts(big);
    uint32_t cb = volume->bytes_per_cluster();
    // Rounds up to whole clusters: with 512-byte clusters, (70000 + 511) / 512 = 137, which takes
    // 70144 bytes on the disk.
    EXPECT_EQ(f.cluster_count, (70000 + cb - 1) / cb);
    EXPECT_EQ(f.space_bytes, uint64_t{f.cluster_count} * cb);
    EXPECT_EQ(f.attribute_letters, "---A");
    EXPECT_EQ(f.damage, "");
    FatEntry readme;
    ASSERT_TRUE(volume->find_entry(0, "README.TXT", readme).ok());
    f = volume->facts(readme);
    EXPECT_EQ(f.stored_name, "README.TXT");
    EXPECT_EQ(f.long_name, u"");
    EXPECT_EQ(f.year, 2023);
    EXPECT_EQ(f.month, 5);
    EXPECT_EQ(f.day, 6);
    EXPECT_EQ(f.hour, 7);
    EXPECT_EQ(f.minute, 8);
    // An even second survives the two-second steps of the stored time; an odd one would not come
    // back as it was set.
    EXPECT_EQ(f.second, 10);
    FatEntry lfn;
    ASSERT_TRUE(volume->find_entry(0, "LONGFI~1.TXT", lfn).ok());
    EXPECT_EQ(volume->facts(lfn).long_name, u"Long File Name.txt");
}

TEST_P(FatReadTest, TheVolumeLabelNeedsTheVolumeBit) {
    FatListing listing;
    ASSERT_TRUE(volume->list_directory(0, listing).ok());
    int labels = 0;
    for (const FatEntry& e : listing.entries) {
        if (!(e.attributes & attr_volume)) continue;
        ++labels;
        EXPECT_EQ(e.name, "VELKTEST");
        // The mask used for ordinary listings must reject the label, while the volume bit alone
        // must admit it.
        EXPECT_FALSE(fat_mask_admits(attr_hidden | attr_system | attr_directory, e.attributes));
        EXPECT_TRUE(fat_mask_admits(attr_volume, e.attributes));
    }
    EXPECT_EQ(labels, 1);
}

// The generator makes the kind part of each test's name, so every kind listed needs a distinct
// text in kind_parameter_name.
INSTANTIATE_TEST_SUITE_P(Images, FatReadTest,
                         ::testing::Values(ImageKind::floppy12, ImageKind::disk16,
                                           ImageKind::disk32, ImageKind::mbr16),
                         [](const auto& info) { return kind_parameter_name(info.param); });

}  // namespace
}  // namespace velk
