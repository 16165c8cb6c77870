// Damaged images, made by overwriting bytes of a built one from small tables: a bad boot
// sector or partition entry gives its reason; a looping chain, a cluster out of range, a size
// beyond its chain, a directory cycle and a truncated image give a reason or a partial
// listing, never a crash or a hang, and a delete on a damaged chain is refused.
#include <gtest/gtest.h>

#include <memory>

#include "fat_image.h"
#include "fat_reference.h"
#include "platform/dos.h"
#include "platform/fat/fat_volume.h"
#include "platform/memory/memory_block_device.h"

namespace velk {
namespace {

using namespace fat_test;

// In each table the bytes overwrite the image in place, and multi-byte fields are written low byte
// first.
struct Patch {
    const char* what;
    uint64_t offset;  // from the start of the file system
    std::vector<uint8_t> bytes;
    const char* reason;  // the mount's reason contains this; "" when the mount succeeds
};

// Returns the empty string when the mount succeeds. The image is taken by value, so each call
// mounts its own copy. The volume is declared after the device it reads from and is therefore
// destroyed first.
std::string mount_reason(std::vector<uint8_t> image, FatMountOptions options) {
    MemoryBlockDevice device(std::move(image));
    std::string reason;
    auto volume = FatVolume::mount(device, options, reason);
    return volume ? "" : reason;
}

// Overwrites and never grows the image, and does not check bounds: base + offset + the number of
// bytes must lie inside the image.
void apply(std::vector<uint8_t>& image, uint64_t base, const Patch& p) {
    std::copy(p.bytes.begin(), p.bytes.end(), image.begin() + static_cast<long>(base + p.offset));
}

TEST(FatDamage, BadBootSectorsGiveTheirReason) {
    ScratchDir dir;
    std::vector<uint8_t> floppy = load(build_image(dir, ImageKind::floppy12).file);
    // Offsets are those of the boot sector's fields. {0x00, 0x03} at 11 reads as 0x0300 = 768. A
    // FAT of 1 sector holds 512 * 8 / 12 = 341 entries, too few for this floppy. A total of 16
    // sectors ends before the data area, which starts at byte 16,896, sector 33.
    const Patch floppy_patches[] = {
        {"768 bytes per sector", 11, {0x00, 0x03}, "not a FAT file system: bad boot sector"},
        {"3 sectors per cluster", 13, {3}, "bad cluster size"},
        {"0 sectors per cluster", 13, {0}, "bad cluster size"},
        {"no reserved sector", 14, {0, 0}, "no reserved sectors"},
        {"no FAT", 16, {0}, "no FAT"},
        {"no root entries", 17, {0, 0}, "no root directory"},
        {"no sectors", 19, {0, 0}, "no sectors"},
        {"bad media byte", 21, {0x12}, "bad media byte"},
        {"no sectors per FAT", 22, {0, 0}, "no sectors per FAT"},
        {"a FAT too small", 22, {1, 0}, "FAT too small for its clusters"},
        {"fewer sectors than the FATs", 19, {16, 0}, "no room for data"},
        {"256 sectors per cluster of 512", 13, {128}, ""},
    };
    // The unpatched image must mount, otherwise the failures below would not prove that the patch
    // caused them.
    EXPECT_EQ(mount_reason(floppy, {}), "");
    for (const Patch& p : floppy_patches) {
        SCOPED_TRACE(p.what);
        // A fresh copy for each row keeps damage from adding up, so the reason belongs to this
        // patch alone.
        std::vector<uint8_t> image = floppy;
        apply(image, 0, p);
        std::string reason = mount_reason(image, {});
        // An empty reason needs its own comparison, because find("") matches at position 0 of any
        // string and would accept every failure.
        if (*p.reason == 0) {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(p.reason), std::string::npos) << reason;
        }
    }
    // A full-sized image of zeros has a first sector to read but nothing valid in it. The 100-byte
    // image below is shorter than one 512-byte sector, which gives a different reason.
    std::vector<uint8_t> zeros(floppy.size(), 0);
    EXPECT_EQ(mount_reason(zeros, {}), "not a FAT file system: bad boot sector");
    EXPECT_EQ(mount_reason(std::vector<uint8_t>(100, 0xF8), {}),
              "not a FAT file system: no boot sector");
}

TEST(FatDamage, BadFat32FieldsGiveTheirReason) {
    ScratchDir dir;
    std::vector<uint8_t> disk = load(build_image(dir, ImageKind::disk32).file);
    // These fields exist only in a FAT32 boot sector. The root cluster at 44 is 32 bits wide, so
    // the second row makes it 0x0F000000. In the flags at 40, bit 7 turns mirroring off and the
    // low four bits pick the active FAT: 0x8F picks FAT 15.
    const Patch patches[] = {
        {"root cluster 0", 44, {0, 0, 0, 0}, "bad root cluster"},
        {"root cluster beyond the data", 44, {0, 0, 0, 0x0F}, "bad root cluster"},
        {"version 1", 42, {1, 0}, "unknown FAT32 version"},
        {"FSInfo among the FATs", 48, {0xFF, 0}, "bad FSInfo sector"},
        {"active FAT 15 of 2", 40, {0x8F, 0}, "bad active FAT"},
        {"no sectors per FAT", 36, {0, 0, 0, 0}, "no sectors per FAT"},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<uint8_t> image = disk;
        apply(image, 0, p);
        EXPECT_NE(mount_reason(image, {}).find(p.reason), std::string::npos);
    }
    // One active FAT: readable, but no change is allowed.
    std::vector<uint8_t> image = disk;
    // 0x81 has bit 7 set and 1 in the low bits: mirroring is off and only FAT 1 is kept current.
    apply(image, 0, {"", 40, {0x81, 0}, ""});
    // The device stays in the test's hands here, so that its bytes can be compared after the
    // refused delete.
    MemoryBlockDevice device(image);
    std::string reason;
    auto volume = FatVolume::mount(device, {}, reason);
    ASSERT_NE(volume, nullptr) << reason;
    std::string why;
    EXPECT_FALSE(volume->writable(why));
    FatEntry readme;
    // Looking up a file shows that reading still works on a volume that reports itself as not
    // writable.
    ASSERT_TRUE(volume->find_entry(0, "README.TXT", readme).ok());
    EXPECT_EQ(volume->delete_file(readme).dos_error, fat_error_access_denied);
    EXPECT_EQ(device.bytes, image);
}

TEST(FatDamage, BadPartitionEntriesGiveTheirReason) {
    ScratchDir dir;
    std::vector<uint8_t> disk = load(build_image(dir, ImageKind::mbr16).file);
    // The options are the byte offset of the disk and then the partition number, counted from 1.
    EXPECT_EQ(mount_reason(disk, {0, 1}), "");
    EXPECT_EQ(mount_reason(disk, {0, 2}), "partition 2 is empty");
    EXPECT_EQ(mount_reason(disk, {0, 5}), "partition must be 1 to 4");
    // Offsets count from the start of the disk. The first partition entry is at 446, with its type
    // at +4, its first sector at +8 and its sector count at +12; the signature is at 510. The
    // start {0, 0, 0, 0x10} is sector 0x10000000, which at 512 bytes each is 128 GiB in. The
    // reason is compared whole, and the one inside the patch stays unused.
    struct Case {
        const char* what;
        Patch patch;
        const char* reason;
    } cases[] = {
        {"extended", {"", 446 + 4, {0x05}, ""}, "partition 1 is an extended partition"},
        {"extended LBA", {"", 446 + 4, {0x0F}, ""}, "partition 1 is an extended partition"},
        {"GPT", {"", 446 + 4, {0xEE}, ""}, "a GPT disk (only MBR partitions are read)"},
        {"no signature", {"", 510, {0, 0}, ""}, "no partition table"},
        {"beyond the end",
         {"", 446 + 8, {0, 0, 0, 0x10}, ""},
         "partition 1 lies beyond the end of the disk"},
        {"no sectors", {"", 446 + 12, {0, 0, 0, 0}, ""}, "partition 1 is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = disk;
        apply(image, 0, c.patch);
        EXPECT_EQ(mount_reason(image, {0, 1}), c.reason);
    }
    // On a device of 4,096-byte logical sectors the entry's start counts in those.
    std::vector<uint8_t> image = disk;
    // The partition still starts at the same byte, since 256 * 4,096 = 1,048,576. Only the unit of
    // the entry changes, so the mount must scale by the device's sector size to find the boot
    // sector.
    apply(image, 0, {"", 446 + 8, {0, 1, 0, 0}, ""});  // LBA 256 of 4,096 bytes: 1 MiB
    MemoryBlockDevice device(image, 4096);
    std::string reason;
    EXPECT_NE(FatVolume::mount(device, {0, 1}, reason), nullptr) << reason;
    // An offset comes first: the same disk behind 8 KiB of something else.
    std::vector<uint8_t> behind(8192 + disk.size(), 0xAA);
    std::copy(disk.begin(), disk.end(), behind.begin() + 8192);
    // The partition's start counts from the offset, not from byte 0 of the device. The next check
    // reaches the same file system directly, at 8,192 + 1,048,576, with partition 0 meaning that
    // no table is read.
    EXPECT_EQ(mount_reason(behind, {8192, 1}), "");
    EXPECT_EQ(mount_reason(behind, {8192 + 1048576, 0}), "");
    // An offset equal to the size is already too far, as no byte is left to read there.
    EXPECT_EQ(mount_reason(behind, {behind.size(), 0}),
              "the offset lies beyond the end of the disk");
}

// A floppy with damage put into its FAT, its entries or its directories.
class FatDamagedFloppy : public ::testing::Test {
protected:
    // Entries and chains are recorded from the sound image, so a test can still aim at the right
    // clusters after it has damaged the links between them.
    void SetUp() override {
        image = load(build_image(dir, ImageKind::floppy12).file);
        layout = std::make_unique<Layout>(image, 0, 12);
        mount();
        ASSERT_TRUE(volume->find_entry(0, "BIG.BIN", big).ok());
        big_chain = layout->chain(image, big.first_cluster);
        // Tests relink clusters up to big_chain[3], so the chain must be at least that long.
        ASSERT_GT(big_chain.size(), 4u);
        ASSERT_TRUE(volume->resolve_directory({"MANY"}, many).ok());
        many_chain = layout->chain(image, many);
        ASSERT_EQ(many_chain.size(), 3u);  // 42 entries, 16 to a 512-byte cluster
    }
    // A test changes image first and then calls this, so that a new device and a new volume are
    // built from the damaged bytes.
    void mount() {
        device = std::make_unique<MemoryBlockDevice>(image);
        std::string reason;
        volume = FatVolume::mount(*device, {}, reason);
        ASSERT_NE(volume, nullptr) << reason;
    }
    // The damaged file can be neither read nor deleted; its facts say why.
    void expect_damaged_file(const char* damage) {
        // The entry is looked up again rather than taken from big, because a test may have patched
        // its size or first cluster.
        FatEntry e;
        ASSERT_TRUE(volume->find_entry(0, "BIG.BIN", e).ok());
        // The callback returns true to ask for more data, so the read ends because of the damage
        // and not because the caller stopped it.
        FatResult read = volume->read_file(e, [](const uint8_t*, std::size_t) { return true; });
        EXPECT_FALSE(read.ok());
        EXPECT_NE(read.reason.find(damage), std::string::npos) << read.reason;
        std::vector<uint8_t> before = device->bytes;
        FatResult del = volume->delete_file(e);
        EXPECT_EQ(del.dos_error, fat_error_access_denied) << del.reason;
        EXPECT_EQ(device->bytes, before);
    }
    // Stores the low byte first, as FAT does: 0xF00 becomes 00 0F. It changes image only, at an
    // offset from its start.
    void put16(uint64_t at, uint16_t v) {
        image[at] = static_cast<uint8_t>(v);
        image[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    ScratchDir dir;
    std::vector<uint8_t> image;
    std::unique_ptr<Layout> layout;
    std::unique_ptr<MemoryBlockDevice> device;
    std::unique_ptr<FatVolume> volume;
    FatEntry big;
    std::vector<uint32_t> big_chain;
    // First cluster of MANY, which also serves as the directory's handle in calls; 0 stands for
    // the root.
    uint32_t many = 0;
    std::vector<uint32_t> many_chain;
};

TEST_F(FatDamagedFloppy, ALoopingChain) {
    // The fourth cluster links back to the second, so a walk would go 0, 1, 2, 3, 1, 2, 3 and
    // never meet an end mark.
    layout->set_entry(image, big_chain[3], big_chain[1]);
    mount();
    expect_damaged_file("loops");
    FatEntry e;
    ASSERT_TRUE(volume->find_entry(0, "BIG.BIN", e).ok());
    // The facts must report the damage too, without the file being read.
    EXPECT_NE(volume->facts(e).damage, "");
}

TEST_F(FatDamagedFloppy, ChainsOutOfRange) {
    // None of these can be the next cluster of a file: data clusters are numbered from 2, 0 marks
    // a free one, 0xFF7 a bad one, and 0xF00 is above the floppy's last cluster.
    struct Case {
        const char* what;
        uint32_t value;
    } cases[] = {{"beyond the last cluster", 0xF00},
                 {"a free cluster", 0},
                 {"cluster 1", 1},
                 {"a bad cluster", 0xFF7}};
    std::vector<uint8_t> sound = image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image = sound;
        layout->set_entry(image, big_chain[2], c.value);
        mount();
        expect_damaged_file("leaves the data area");
    }
    image = sound;
    // Bytes 26 and 27 of a directory entry hold the first cluster. The FAT is sound again here, so
    // the walk fails at its very first step.
    put16(big.place.offset + 26, 0xF00);  // the entry's own first cluster
    mount();
    expect_damaged_file("leaves the data area");
}

TEST_F(FatDamagedFloppy, ASizeBeyondItsChain) {
    // The size is the 32-bit field at 28, so its third byte counts 65,536s: 0x10 there means
    // 1,048,576 bytes. The chain itself is intact and simply ends too early.
    image[big.place.offset + 30] = 0x10;  // about a megabyte more than its chain holds
    mount();
    expect_damaged_file("shorter than its size");
}

TEST_F(FatDamagedFloppy, ASizeBelowItsChain) {
    // A size of 100 bytes needs one 512-byte cluster, while the chain has more than four. It ends
    // properly, yet the reason is the same as for a loop.
    put16(big.place.offset + 28, 100);
    image[big.place.offset + 30] = 0;
    mount();
    expect_damaged_file("loops or is too long");
}

TEST_F(FatDamagedFloppy, ADirectoryContainingItselfOrAnAncestor) {
    uint32_t sub = 0;
    ASSERT_TRUE(volume->resolve_directory({"SUB"}, sub).ok());
    FatEntry nested;
    ASSERT_TRUE(volume->find_entry(sub, "NESTED", nested).ok());
    // The targets are the parent SUB, NESTED's own cluster, and 0 for the root. The middle one
    // writes back the value already there, so it is the sound case that must still resolve.
    for (uint32_t target : {sub, nested.first_cluster, 0u}) {
        SCOPED_TRACE(target);
        std::vector<uint8_t> saved = image;
        put16(nested.place.offset + 26, static_cast<uint16_t>(target));
        mount();
        uint32_t found = 0;
        FatResult r = volume->resolve_directory({"SUB", "NESTED"}, found);
        if (target == nested.first_cluster) {
            EXPECT_TRUE(r.ok());
            FatListing inner;  // "." of NESTED leads nowhere new either
            // A "." leads to a directory already on the path, and must not be mistaken for a
            // cycle.
            EXPECT_TRUE(volume->resolve_directory({"SUB", "NESTED", "."}, found).ok());
        } else {
            EXPECT_EQ(r.dos_error, fat_error_path_not_found);
            EXPECT_EQ(r.reason, "damaged: a directory contains itself or an ancestor");
        }
        // Listing SUB reads only its own entries and does not enter NESTED, so the bad link below
        // it is no damage to this listing.
        FatListing listing;
        EXPECT_TRUE(volume->list_directory(sub, listing).ok());
        EXPECT_EQ(listing.damage, "");
        image = saved;
    }
}

TEST_F(FatDamagedFloppy, ADirectoryChainThatLoopsListsWhatComesBefore) {
    // The second cluster links back to the first, which cuts off the third: 2 clusters of 16
    // entries leave 32.
    layout->set_entry(image, many_chain[1], many_chain[0]);
    mount();
    FatListing listing;
    ASSERT_TRUE(volume->list_directory(many, listing).ok());
    EXPECT_EQ(listing.damage, "damaged: a cluster chain loops or is too long");
    EXPECT_EQ(listing.entries.size(), 32u);  // the two clusters before the loop, once each
    // An insert fails on a name already seen, so this catches a cluster that was listed twice.
    std::set<std::string> seen;
    for (const FatEntry& e : listing.entries) EXPECT_TRUE(seen.insert(e.name).second) << e.name;
}

TEST_F(FatDamagedFloppy, ADirectoryChainOutOfRangeListsWhatComesBefore) {
    // The link after the second cluster is bad, so the 32 entries before it can still be listed.
    layout->set_entry(image, many_chain[1], 0xF00);
    mount();
    FatListing listing;
    ASSERT_TRUE(volume->list_directory(many, listing).ok());
    EXPECT_EQ(listing.damage, "damaged: a cluster chain leaves the data area");
    EXPECT_EQ(listing.entries.size(), 32u);
    // Writing into a damaged directory is refused, and changes nothing.
    std::vector<uint8_t> before = device->bytes;
    EXPECT_FALSE(volume->write_file(many, "NEW.TXT", "x", {}).ok());
    EXPECT_EQ(device->bytes, before);
    // A directory entry whose first cluster lies outside the data area cannot be entered.
    FatEntry entry;
    ASSERT_TRUE(volume->find_entry(0, "MANY", entry).ok());
    put16(entry.place.offset + 26, 0xF00);
    mount();
    uint32_t found = 0;
    EXPECT_EQ(volume->resolve_directory({"MANY"}, found).dos_error, fat_error_path_not_found);
}

TEST_F(FatDamagedFloppy, ATruncatedImageIsReadUpToItsEnd) {
    FatEntry exact;
    ASSERT_TRUE(volume->find_entry(0, "EXACT.BIN", exact).ok());
    uint64_t data = 16896, cluster = 512;
    // Cut inside BIG.BIN, after README.TXT's cluster.
    image.resize(data + (big_chain[3] - 2) * cluster);
    mount();
    FatListing root;
    // The FAT and the root directory lie before the data area, so both survive the cut whole.
    ASSERT_TRUE(volume->list_directory(0, root).ok());
    EXPECT_EQ(root.damage, "");
    uint64_t free = 0;
    EXPECT_TRUE(volume->free_bytes(free).ok());
    FatEntry e;
    ASSERT_TRUE(volume->find_entry(0, "BIG.BIN", e).ok());
    // The chain is still sound in the FAT; the read fails only on reaching a cluster past the end
    // of the image.
    FatResult read = volume->read_file(e, [](const uint8_t*, std::size_t) { return true; });
    EXPECT_EQ(read.reason, "damaged: a cluster cannot be read");
    FatListing listing;
    FatResult r = volume->list_directory(many, listing);
    // Either outcome is accepted, a refusal or a partial listing that names its damage, but not a
    // listing that looks complete.
    EXPECT_TRUE(!r.ok() || !listing.damage.empty());
    // New clusters come only from the part of the image that is there; the rest is no room.
    std::vector<uint8_t> before = device->bytes;
    // The file needs two clusters. The refusal must come before any byte is written, as the
    // comparison below checks.
    FatResult full = volume->write_file(0, "BIG2.BIN", std::string(2 * cluster, 'b'), {});
    EXPECT_EQ(full.dos_error, fat_error_disk_full) << full.reason;
    EXPECT_EQ(device->bytes, before);
}

}  // namespace
}  // namespace velk
