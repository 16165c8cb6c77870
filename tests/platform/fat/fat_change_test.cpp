// Changing real images: a delete, an attribute change and a written file each leave an image
// that fsck.fat finds clean, in which mtools sees exactly the intended change, with every FAT
// copy in step and no byte changed outside the sectors that the change had to touch. Changes
// are refused when the entry changed behind the volume's back, on a read-only device, while
// another program holds the lock, and with too little room.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "fat_image.h"
#include "fat_reference.h"
#include "platform/dos.h"
#include "platform/fat/fat_volume.h"
#include "platform/memory/memory_block_device.h"

namespace velk {
namespace {

using namespace fat_test;

constexpr FatStamp today{pack_time(13, 14, 16), pack_date(2024, 2, 29)};

int fat_bits(FatType type) {
    return type == FatType::fat12 ? 12 : type == FatType::fat16 ? 16 : 32;
}

// The lines of fsck.fat's report that tell of more than lost clusters (which it reclaims) and
// a FAT32 free count marked unknown (which it accepts); with `fats_may_differ`, FAT copies that
// differ but are each intact (a write to one copy failed) count as harmless too.
std::string beyond_lost_clusters(const std::string& report, bool fats_may_differ = false) {
    std::string problems;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        bool harmless =
            line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.rfind("Reclaimed ", 0) == 0 ||
            line.rfind("Free cluster summary uninitialized", 0) == 0 ||
            line.find("Leaving filesystem unchanged") != std::string::npos ||
            line.find(" files, ") != std::string::npos ||
            (fats_may_differ &&
             (line == "FATs differ but appear to be intact." || line == "  Using first FAT."));
        if (!harmless) problems += line + "\n";
    }
    return problems;
}

class FatChangeTest : public ::testing::TestWithParam<ImageKind> {
protected:
    void SetUp() override {
        image = build_image(dir, GetParam());
        original = load(image.file);
        device = std::make_unique<MemoryBlockDevice>(original);
        std::string reason;
        volume = FatVolume::mount(*device, FatMountOptions{image.offset, 0}, reason);
        ASSERT_NE(volume, nullptr) << reason;
        layout = std::make_unique<Layout>(original, image.offset, fat_bits(volume->type()));
        before_root = mdir(image, "/");
    }
    // Writes the device's bytes back to the image file for the oracles.
    void write_back() { save(image.file, device->bytes); }
    FatEntry entry(uint32_t directory, const char* name) {
        FatEntry e;
        FatResult r = volume->find_entry(directory, name, e);
        EXPECT_TRUE(r.ok()) << name << ": " << r.reason;
        return e;
    }
    uint32_t directory(const std::vector<std::string>& parts) {
        uint32_t d = 0;
        EXPECT_TRUE(volume->resolve_directory(parts, d).ok());
        return d;
    }
    void expect_clean() {
        FsckVerdict v = fsck(image);
        EXPECT_EQ(v.status, 0) << v.output;
        EXPECT_EQ(v.output.find("Free cluster summary"), std::string::npos) << v.output;
        EXPECT_TRUE(layout->fat_copies_equal(device->bytes));
        if (layout->fsinfo != 0) {  // FSInfo's count is the FAT's own again
            const uint8_t* info = device->bytes.data() + layout->base +
                                  uint64_t{layout->fsinfo} * layout->bytes_per_sector;
            uint32_t count =
                info[488] | (info[489] << 8) | (info[490] << 16) | (uint32_t{info[491]} << 24);
            EXPECT_EQ(count, v.total_clusters - v.used_clusters);
        }
    }
    void expect_only(const std::set<uint64_t>& allowed) {
        for (uint64_t s : changed_sectors(original, device->bytes, layout->bytes_per_sector))
            EXPECT_TRUE(allowed.count(s)) << "sector " << s << " changed";
    }
    uint64_t fsinfo_sector() const {
        return layout->fsinfo ? layout->sector_of(layout->base) + layout->fsinfo : UINT64_MAX;
    }
    ScratchDir dir;
    BuiltImage image;
    std::vector<uint8_t> original;
    std::unique_ptr<MemoryBlockDevice> device;
    std::unique_ptr<FatVolume> volume;
    std::unique_ptr<Layout> layout;
    std::vector<MdirEntry> before_root;
};

std::vector<std::string> names(const std::vector<MdirEntry>& entries) {
    std::vector<std::string> n;
    for (const auto& e : entries) n.push_back(e.name);
    return n;
}

TEST_P(FatChangeTest, DeleteRemovesTheEntryItsLongNameAndItsChain) {
    for (const char* name : {"LONGFI~1.TXT", "BIG.BIN"}) {
        SCOPED_TRACE(name);
        FatEntry e = entry(0, name);
        std::vector<uint32_t> chain = layout->chain(original, e.first_cluster);
        ASSERT_FALSE(chain.empty());
        std::set<uint64_t> allowed{layout->sector_of(e.place.offset), fsinfo_sector()};
        uint64_t slot0 = e.place.offset - uint64_t{e.place.slot - e.place.long_name_slot} * 32;
        for (uint64_t at = slot0; at < e.place.offset; at += 32)
            allowed.insert(layout->sector_of(at));
        layout->add_fat_sectors(allowed, chain);
        uint64_t free_before = 0, free_after = 0;
        ASSERT_TRUE(volume->free_bytes(free_before).ok());
        FatResult r = volume->delete_file(e);
        ASSERT_TRUE(r.ok()) << r.reason;
        ASSERT_TRUE(volume->free_bytes(free_after).ok());
        EXPECT_EQ(free_after - free_before, chain.size() * volume->bytes_per_cluster());
        EXPECT_FALSE(volume->delete_file(e).ok());  // gone: the record says so
        write_back();
        expect_clean();
        expect_only(allowed);
        std::vector<std::string> expected = names(before_root);
        expected.erase(std::find(expected.begin(), expected.end(), name));
        EXPECT_EQ(names(mdir(image, "/")), expected);
        before_root = mdir(image, "/");
        original = device->bytes;
    }
}

TEST_P(FatChangeTest, SetAttributesWritesTheByteAndOnlyIt) {
    FatEntry e = entry(0, "README.TXT");
    ASSERT_TRUE(volume->set_attributes(e, attr_read_only | attr_archive | attr_hidden).ok());
    write_back();
    expect_clean();
    expect_only({layout->sector_of(e.place.offset)});
    EXPECT_EQ(mattrib(image, "")["README.TXT"], "RHA");
    // The record was brought up to date, so the next change of the same entry passes.
    ASSERT_TRUE(volume->set_attributes(e, attr_archive).ok());
    write_back();
    EXPECT_EQ(mattrib(image, "")["README.TXT"], "A");
    EXPECT_EQ(volume->set_attributes(e, attr_archive | attr_directory).dos_error,
              fat_error_access_denied);
    FatEntry sub = entry(0, "SUB");
    EXPECT_EQ(volume->set_attributes(sub, attr_archive).dos_error, fat_error_access_denied);
    EXPECT_TRUE(volume->set_attributes(sub, attr_directory | attr_hidden).ok());
}

TEST_P(FatChangeTest, WrittenFileIsWhatMtoolsReadsBack) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    FatEntry written;
    FatResult r = volume->write_file(0, "list.txt", text, today, &written);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(written.name, "LIST.TXT");
    EXPECT_EQ(written.size, text.size());
    write_back();
    expect_clean();
    Command c = run("mtype " + image.mtools_image() + " ::/LIST.TXT");
    EXPECT_EQ(c.output, text);
    auto after = mdir(image, "/");
    std::vector<std::string> expected = names(before_root);
    expected.push_back("LIST.TXT");
    EXPECT_EQ(names(after), expected);
    EXPECT_EQ(after.back().year, 2024);
    EXPECT_EQ(after.back().hour, 13);
    EXPECT_EQ(mattrib(image, "")["LIST.TXT"], "A");
    // Every changed sector is the file's data, its chain, its entry or FSInfo.
    std::set<uint64_t> allowed{layout->sector_of(written.place.offset), fsinfo_sector()};
    std::vector<uint32_t> chain = layout->chain(device->bytes, written.first_cluster);
    layout->add_fat_sectors(allowed, chain);
    uint64_t data = layout->fat_start(layout->fats) +
                    (uint64_t{layout->root_entries} * 32 + layout->bytes_per_sector - 1) /
                        layout->bytes_per_sector * layout->bytes_per_sector;
    for (uint32_t c2 : chain)
        for (uint32_t s = 0; s < layout->sectors_per_cluster; ++s)
            allowed.insert(layout->sector_of(data) +
                           uint64_t{c2 - 2} * layout->sectors_per_cluster + s);
    expect_only(allowed);
}

TEST_P(FatChangeTest, ReplacedFileFreesItsOldChain) {
    FatEntry big = entry(0, "BIG.BIN");
    uint64_t free_before = 0, free_after = 0;
    ASSERT_TRUE(volume->free_bytes(free_before).ok());
    ASSERT_TRUE(volume->write_file(0, "BIG.BIN", "short\r\n", today).ok());
    ASSERT_TRUE(volume->free_bytes(free_after).ok());
    uint64_t cb = volume->bytes_per_cluster();
    EXPECT_EQ(free_after - free_before, ((70000 + cb - 1) / cb - 1) * cb);
    write_back();
    expect_clean();
    EXPECT_EQ(run("mtype " + image.mtools_image() + " ::/BIG.BIN").output, "short\r\n");
    EXPECT_EQ(names(mdir(image, "/")), names(before_root));
    // An empty file takes no cluster.
    ASSERT_TRUE(volume->write_file(0, "EMPTY.DAT", "", today).ok());
    write_back();
    expect_clean();
}

TEST_P(FatChangeTest, FilesAddedToAFullDirectoryGrowItsChain) {
    uint32_t many = directory({"MANY"});
    for (int i = 0; i < 70; ++i) {
        std::string name = "NEW" + std::to_string(i) + ".TXT";
        FatResult r = volume->write_file(many, name, "new " + name, today);
        ASSERT_TRUE(r.ok()) << name << ": " << r.reason;
    }
    write_back();
    expect_clean();
    auto listed = mdir(image, "/MANY");
    EXPECT_EQ(listed.size(), 2u + 40u + 70u);
    EXPECT_EQ(listed.back().name, "NEW69.TXT");
    EXPECT_EQ(run("mtype " + image.mtools_image() + " ::/MANY/NEW33.TXT").output, "new NEW33.TXT");
}

TEST_P(FatChangeTest, RefusedWritesChangeNothing) {
    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"BAD*.TXT", fat_error_path_not_found}, {"TOOLONGNAME.TXT", fat_error_path_not_found},
        {"A.B.C", fat_error_path_not_found},    {"", fat_error_path_not_found},
        {"SUB", fat_error_access_denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(volume->write_file(0, c.name, "x", today).dos_error, c.error);
    }
    uint32_t sub = directory({"SUB"});
    EXPECT_EQ(volume->write_file(sub, "ro.txt", "x", today).dos_error, fat_error_access_denied);
    uint64_t free = 0;
    ASSERT_TRUE(volume->free_bytes(free).ok());
    std::string huge(free + 1, 'x');
    FatResult r = volume->write_file(0, "HUGE.TXT", huge, today);
    EXPECT_EQ(r.dos_error, fat_error_disk_full);
    EXPECT_EQ(device->bytes, original);
    EXPECT_TRUE(device->journal.empty());
}

TEST_P(FatChangeTest, ChangesAreRefusedWhenTheEntryChangedBehindOurBack) {
    FatEntry e = entry(0, "BIG.BIN");
    device->bytes[e.place.offset + 22] ^= 0x01;  // another program touched its time
    std::vector<uint8_t> touched = device->bytes;
    FatResult r = volume->delete_file(e);
    EXPECT_EQ(r.reason, "changed since it was listed");
    EXPECT_FALSE(volume->set_attributes(e, attr_read_only | attr_archive).ok());
    EXPECT_EQ(device->bytes, touched);
}

TEST_P(FatChangeTest, ChangesAreRefusedOnAReadOnlyOrLockedDevice) {
    FatEntry e = entry(0, "BIG.BIN");
    device->allow_writes = false;
    std::string why;
    EXPECT_FALSE(volume->writable(why));
    EXPECT_EQ(volume->delete_file(e).dos_error, fat_error_access_denied);
    EXPECT_EQ(volume->set_attributes(e, attr_read_only).dos_error, fat_error_access_denied);
    EXPECT_EQ(volume->write_file(0, "NEW.TXT", "x", today).dos_error, fat_error_access_denied);
    device->allow_writes = true;
    device->held_elsewhere = true;
    EXPECT_FALSE(volume->delete_file(e).ok());
    EXPECT_EQ(device->bytes, original);
    device->held_elsewhere = false;
    EXPECT_TRUE(volume->delete_file(e).ok());
    EXPECT_FALSE(device->locked);  // given back after the change
}

TEST_P(FatChangeTest, DeleteIsRefusedForReadOnlyDirectoriesAndTheLabel) {
    uint32_t sub = directory({"SUB"});
    FatEntry ro = entry(sub, "RO.TXT");
    EXPECT_EQ(volume->delete_file(ro).dos_error, fat_error_access_denied);
    FatEntry nested = entry(sub, "NESTED");
    EXPECT_EQ(volume->delete_file(nested).dos_error, fat_error_access_denied);
    FatListing root;
    ASSERT_TRUE(volume->list_directory(0, root).ok());
    for (FatEntry& e : root.entries)
        if (e.attributes & attr_volume) {
            EXPECT_EQ(volume->delete_file(e).dos_error, fat_error_access_denied);
        }
    EXPECT_EQ(device->bytes, original);
}

// Each step that the next depends on was synced first: replaying the writes up to any sync,
// as a crash would leave the disk, gives an image that fsck.fat finds clean apart from lost
// clusters (and, on FAT32, a free count marked unknown, which it accepts).
TEST_P(FatChangeTest, ACrashAtAnySyncLeavesAtMostLostClusters) {
    FatEntry big = entry(0, "BIG.BIN");
    ASSERT_TRUE(volume->delete_file(big).ok());
    ASSERT_TRUE(volume->write_file(0, "NEW.TXT", std::string(5000, 'n'), today).ok());
    std::vector<uint8_t> replay = original;
    int syncs = 0;
    for (const auto& step : device->journal) {
        if (!step.sync) {
            std::copy(step.bytes.begin(), step.bytes.end(), replay.begin() + step.offset);
            continue;
        }
        ++syncs;
        save(image.file, replay);
        FsckVerdict v = fsck(image, false);
        std::string problems = beyond_lost_clusters(v.output);
        EXPECT_EQ(problems, "") << "after sync " << syncs << ":\n" << v.output;
    }
    EXPECT_GE(syncs, 5);
}

// What only FAT32 has: entries with 4 reserved top bits, and the FSInfo sector.
class Fat32ChangeTest : public FatChangeTest {};

TEST_P(Fat32ChangeTest, KeepsTheTopBitsOfTheEntriesItWrites) {
    // The first free cluster's entry gets reserved top bits set; it stays free.
    uint32_t first_free = 2;
    while (layout->entry(device->bytes, first_free) != 0) ++first_free;
    for (uint32_t copy = 0; copy < layout->fats; ++copy)
        device->bytes[layout->fat_start(copy) + first_free * 4 + 3] = 0xF0;
    FatEntry written;
    ASSERT_TRUE(volume->write_file(0, "TOP.TXT", std::string(3000, 't'), today, &written).ok());
    EXPECT_EQ(written.first_cluster, first_free);
    for (uint32_t copy = 0; copy < layout->fats; ++copy) {
        const uint8_t* p = device->bytes.data() + layout->fat_start(copy) + first_free * 4;
        EXPECT_EQ(p[3] & 0xF0, 0xF0);
    }
    EXPECT_EQ(layout->chain(device->bytes, first_free).size(),
              (3000 + volume->bytes_per_cluster() - 1) / volume->bytes_per_cluster());
}

TEST_P(Fat32ChangeTest, AnFsinfoSectorWithWrongSignaturesIsLeftAlone) {
    uint64_t info = layout->base + uint64_t{layout->fsinfo} * layout->bytes_per_sector;
    device->bytes[info] ^= 0xFF;
    std::vector<uint8_t> sector(device->bytes.begin() + static_cast<long>(info),
                                device->bytes.begin() + static_cast<long>(info + 512));
    FatEntry big = entry(0, "BIG.BIN");
    ASSERT_TRUE(volume->delete_file(big).ok());
    EXPECT_TRUE(
        std::equal(sector.begin(), sector.end(), device->bytes.begin() + static_cast<long>(info)));
}

TEST_P(FatChangeTest, FilesAddedToTheRootFillItsSlotsOrGrowItsChain) {
    for (int i = 0; i < 70; ++i) {
        std::string name = "ROOT" + std::to_string(i) + ".TXT";
        FatResult r = volume->write_file(0, name, name, today);
        ASSERT_TRUE(r.ok()) << name << ": " << r.reason;
    }
    write_back();
    expect_clean();
    auto listed = mdir(image, "/");
    EXPECT_EQ(listed.size(), before_root.size() + 70);
    EXPECT_EQ(run("mtype " + image.mtools_image() + " ::/ROOT69.TXT").output, "ROOT69.TXT");
}

// A chain long enough to cross FAT sectors (on FAT12 an entry then straddles two of them)
// is written, read back by mtools, and freed again.
TEST_P(FatChangeTest, ALongChainAcrossFatSectors) {
    std::string text;
    for (int i = 0; text.size() < 400000; ++i) text += "row " + std::to_string(i) + "\r\n";
    FatEntry written;
    FatResult r = volume->write_file(0, "LONG.TXT", text, today, &written);
    ASSERT_TRUE(r.ok()) << r.reason;
    write_back();
    expect_clean();
    EXPECT_EQ(run("mtype " + image.mtools_image() + " ::/LONG.TXT").output, text);
    std::vector<uint32_t> chain = layout->chain(device->bytes, written.first_cluster);
    EXPECT_EQ(chain.size(),
              (text.size() + volume->bytes_per_cluster() - 1) / volume->bytes_per_cluster());
    ASSERT_TRUE(volume->delete_file(written).ok());
    write_back();
    expect_clean();
    uint64_t free = 0;
    ASSERT_TRUE(volume->free_bytes(free).ok());
    FsckVerdict v = fsck(image);
    EXPECT_EQ(free, (v.total_clusters - v.used_clusters) * volume->bytes_per_cluster());
}

// A slot taken from the end mark leaves the next slot an end mark, whatever it held before.
TEST_P(FatChangeTest, TheSlotAfterATakenEndMarkBecomesTheEndMark) {
    FatListing root;
    ASSERT_TRUE(volume->list_directory(0, root).ok());
    uint64_t end_mark = root.entries.back().place.offset + 32;
    ASSERT_EQ(device->bytes[end_mark], 0);
    // Stale bytes beyond the end mark, as an old entry would leave them.
    std::copy(device->bytes.begin() + static_cast<long>(root.entries.back().place.offset),
              device->bytes.begin() + static_cast<long>(end_mark),
              device->bytes.begin() + static_cast<long>(end_mark + 32));
    FatEntry written;
    ASSERT_TRUE(volume->write_file(0, "NEXT.TXT", "next", today, &written).ok());
    EXPECT_EQ(written.place.offset, end_mark);
    EXPECT_EQ(device->bytes[end_mark + 32], 0);
    write_back();
    expect_clean();
    std::vector<std::string> expected = names(before_root);
    expected.push_back("NEXT.TXT");
    EXPECT_EQ(names(mdir(image, "/")), expected);
}

// A write that fails part-way is reported, and what was written before it leaves the disk as
// a crash would: at most lost clusters, and (when a FAT copy's write failed) FAT copies that
// differ but are each intact.
TEST_P(FatChangeTest, AWriteFailingPartWayIsReportedAndLeavesAtMostLostClusters) {
    FatEntry big = entry(0, "BIG.BIN");
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        device = std::make_unique<MemoryBlockDevice>(original);
        device->failing_write = failing;
        std::string reason;
        volume = FatVolume::mount(*device, FatMountOptions{image.offset, 0}, reason);
        ASSERT_NE(volume, nullptr);
        FatResult r = volume->write_file(0, "BIG.BIN", std::string(9000, 'w'), today);
        if (device->writes <= failing) {
            ASSERT_TRUE(r.ok()) << r.reason;  // every write of the change came before
            EXPECT_GE(failing, 4);
            break;
        }
        EXPECT_EQ(r.dos_error, fat_error_write_fault);
        EXPECT_EQ(r.reason, "input/output error");
        save(image.file, device->bytes);
        FsckVerdict v = fsck(image, false);
        EXPECT_EQ(beyond_lost_clusters(v.output, true), "") << v.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Image, Fat32ChangeTest, ::testing::Values(ImageKind::disk32),
                         [](const auto&) { return std::string("Fat32Disk"); });

INSTANTIATE_TEST_SUITE_P(Images, FatChangeTest,
                         ::testing::Values(ImageKind::floppy12, ImageKind::disk16,
                                           ImageKind::disk32, ImageKind::mbr16),
                         [](const auto& info) { return kind_parameter_name(info.param); });

}  // namespace
}  // namespace velk

namespace velk {
namespace {

using namespace fat_test;

// The floppy's fixed root has 224 slots and MANY's clusters 16 slots each: a full root refuses
// a new file without changing anything, and a long name whose slots cross from one cluster
// into the next is deleted in both.
class FatFloppyEdges : public ::testing::Test {
protected:
    void SetUp() override {
        image = build_image(dir, ImageKind::floppy12);
        device = std::make_unique<MemoryBlockDevice>(load(image.file));
        std::string reason;
        volume = FatVolume::mount(*device, {}, reason);
        ASSERT_NE(volume, nullptr) << reason;
    }
    ScratchDir dir;
    BuiltImage image;
    std::unique_ptr<MemoryBlockDevice> device;
    std::unique_ptr<FatVolume> volume;
};

TEST_F(FatFloppyEdges, AFullFixedRootRefusesANewFile) {
    FatListing root;
    ASSERT_TRUE(volume->list_directory(0, root).ok());
    uint32_t used = root.entries.back().place.slot + 1;
    for (uint32_t i = used; i < 224; ++i) {
        FatResult r = volume->write_file(0, "R" + std::to_string(i), "", today);
        ASSERT_TRUE(r.ok()) << i << ": " << r.reason;
    }
    std::vector<uint8_t> full = device->bytes;
    FatResult r = volume->write_file(0, "ONEMORE.TXT", "x", today);
    EXPECT_EQ(r.dos_error, fat_error_disk_full);
    EXPECT_EQ(device->bytes, full);
    save(image.file, device->bytes);
    EXPECT_EQ(fsck(image).status, 0);
}

TEST_F(FatFloppyEdges, LongNameSlotsInTwoClustersAreAllDeleted) {
    // MANY holds ".", ".." and 40 files in slots 0 to 41; four more fill it to slot 45, so a
    // name of three long-name slots takes slots 46 to 48 and its short entry slot 49.
    std::string src = dir.path("src");
    ASSERT_EQ(run("cd " + fat_test::quoted(src) +
                  " && printf 'a long one' > 'A name of twenty-seven chrs' && mcopy -m " +
                  image.mtools_image() + " F1.TXT ::/MANY/P1.TXT && mcopy " + image.mtools_image() +
                  " F1.TXT ::/MANY/P2.TXT && mcopy " + image.mtools_image() +
                  " F1.TXT ::/MANY/P3.TXT && mcopy " + image.mtools_image() +
                  " F1.TXT ::/MANY/P4.TXT && mcopy " + image.mtools_image() +
                  " 'A name of twenty-seven chrs' ::/MANY/")
                  .status,
              0);
    device = std::make_unique<MemoryBlockDevice>(load(image.file));
    std::string reason;
    volume = FatVolume::mount(*device, {}, reason);
    uint32_t many = 0;
    ASSERT_TRUE(volume->resolve_directory({"MANY"}, many).ok());
    FatListing listing;
    ASSERT_TRUE(volume->list_directory(many, listing).ok());
    FatEntry e = listing.entries.back();
    ASSERT_EQ(e.long_name, u"A name of twenty-seven chrs");
    EXPECT_EQ(e.place.long_name_slot, 46u);
    EXPECT_EQ(e.place.slot, 49u);
    ASSERT_TRUE(volume->delete_file(e).ok());
    save(image.file, device->bytes);
    FsckVerdict v = fsck(image);
    EXPECT_EQ(v.status, 0) << v.output;
    auto after = mdir(image, "/MANY");
    EXPECT_EQ(after.size(), 2u + 40u + 4u);
    // Every long-name slot is marked deleted, in both clusters.
    Layout layout(device->bytes, 0, 12);
    std::vector<uint32_t> chain = layout.chain(device->bytes, many);
    uint64_t data = 16896;
    for (uint32_t slot = 46; slot <= 49; ++slot) {
        uint64_t at = data + uint64_t{chain[slot / 16] - 2} * 512 + (slot % 16) * 32;
        EXPECT_EQ(device->bytes[at], 0xE5) << slot;
    }
}

// Names are reported as stored: an embedded blank is kept, 05h stands for E5h, and the case
// byte that mtools writes for a lower-case name is ignored.
TEST_F(FatFloppyEdges, StoredNamesAreReportedAsDosReportsThem) {
    FatEntry readme, exact, lower;
    ASSERT_TRUE(volume->find_entry(0, "README.TXT", readme).ok());
    ASSERT_TRUE(volume->find_entry(0, "EXACT.BIN", exact).ok());
    ASSERT_TRUE(volume->find_entry(0, "lower.txt", lower).ok());
    EXPECT_EQ(lower.name, "LOWER.TXT");
    const char blank[] = "READ ME TXT";
    std::copy(blank, blank + 11, device->bytes.begin() + static_cast<long>(readme.place.offset));
    device->bytes[exact.place.offset] = 0x05;
    device->bytes[exact.place.offset + 1] = 0x82;  // code page 437's e-acute
    FatListing root;
    ASSERT_TRUE(volume->list_directory(0, root).ok());
    std::vector<std::string> got;
    for (const FatEntry& e : root.entries) got.push_back(e.name);
    EXPECT_NE(std::find(got.begin(), got.end(), "READ ME.TXT"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(),
                        "\xE5\x82"
                        "ACT.BIN"),
              got.end());
    FatEntry found;
    EXPECT_TRUE(volume->find_entry(0, "read me.txt", found).ok());
    EXPECT_EQ(found.raw_name[4], ' ');
}

}  // namespace
}  // namespace velk
