// The host block device over real files and loop devices: reads and writes at offsets, the
// reasons of a file that cannot be used, and every case that makes a disk read only: a file
// the user may only read, an image behind a loop device (also one set up after opening), a
// loop device whose other partition is mounted, and a FAT drive on such a device. The locks are
// refused while another open file holds either kind.
#include "platform/host/host_block_device.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fat/fat_drive.h"
#include "tests/platform/host/host_fixture.h"
#include "tests/support/as_nobody.h"

namespace velk {
namespace {

constexpr uint64_t mebibyte = 1024 * 1024;

using testing::as_nobody;

class HostBlockDeviceTest : public testing::HostDirTest {
protected:
    // A file of `bytes` zero bytes but for its first sector's "FIRST" and its last byte 7.
    std::string make_image(const std::string& name, uint64_t bytes) {
        std::string path = host(name);
        std::ofstream out(path, std::ios::binary);
        out << "FIRST";
        out.seekp(static_cast<std::streamoff>(bytes - 1));
        out.put(7);
        return path;
    }

    // Runs a shell command line; its standard output, or "" when it failed.
    static std::string shell(const std::string& line) {
        std::string out;
        FILE* pipe = popen((line + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        const int status = pclose(pipe);
        if (status != 0) return "";
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // A loop device over `image` with its partitions, or "" when this system has none.
    static std::string attach_loop(const std::string& image, bool partitions) {
        std::string dev = shell(std::string("losetup --find --show ") + (partitions ? "-P " : "") +
                                "'" + image + "'");
        // A kernel without the MBR parser leaves the partitions to be added by hand.
        if (!dev.empty() && partitions && access((dev + "p1").c_str(), F_OK) != 0)
            shell("partx -a " + dev);
        return dev;
    }

    void TearDown() override {
        for (const std::string& m : mounts_) shell("umount '" + m + "'");
        for (const std::string& d : loops_) shell("losetup -d " + d);
        HostDirTest::TearDown();
    }

    std::vector<std::string> loops_;
    std::vector<std::string> mounts_;
};

// Skips a test where loop devices truly cannot be set up (no root, no loop driver).
#define REQUIRE_LOOP_DEVICES()                                                   \
    do {                                                                         \
        if (geteuid() != 0 || access("/dev/loop-control", F_OK) != 0)            \
            GTEST_SKIP() << "loop devices are unavailable: this needs root and " \
                            "/dev/loop-control";                                 \
    } while (0)

TEST_F(HostBlockDeviceTest, AnImageIsReadAndWrittenAtOffsets) {
    const std::string path = make_image("disk.img", mebibyte);
    std::string reason;
    auto device = HostBlockDevice::open_path(path, reason);
    ASSERT_NE(device, nullptr) << reason;
    EXPECT_EQ(device->size(), mebibyte);
    EXPECT_EQ(device->logical_sector_size(), 512u);
    EXPECT_FALSE(device->is_block_device());
    std::string why = "?";
    EXPECT_TRUE(device->writable(why));
    EXPECT_EQ(why, "");

    DeviceError error;
    char first[5];
    ASSERT_TRUE(device->read(0, first, sizeof first, error)) << error.reason;
    EXPECT_EQ(std::string(first, 5), "FIRST");
    char last = 0;
    ASSERT_TRUE(device->read(mebibyte - 1, &last, 1, error));
    EXPECT_EQ(last, 7);
    // Nothing is read or written past the end, not even in part.
    char two[2];
    EXPECT_FALSE(device->read(mebibyte - 1, two, 2, error));
    EXPECT_EQ(error.reason, "read past the end of the disk");
    EXPECT_FALSE(device->write(mebibyte, "x", 1, error));
    EXPECT_FALSE(device->read(UINT64_MAX, two, 2, error));

    ASSERT_TRUE(device->lock(error)) << error.reason;
    ASSERT_TRUE(device->write(512, "CHANGED", 7, error)) << error.reason;
    ASSERT_TRUE(device->sync(error)) << error.reason;
    device->unlock();
    std::ifstream in(path, std::ios::binary);
    in.seekg(512);
    std::string back(7, '\0');
    in.read(back.data(), 7);
    EXPECT_EQ(back, "CHANGED");
}

TEST_F(HostBlockDeviceTest, FilesThatCannotBeUsedGiveTheirReason) {
    make_dir("adir");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {host("missing.img"), "no such file"},
        {host("adir"), "is a directory"},
        {host("missing/inside.img"), "no such file"},
        {"/dev/null", "not a disk image or a block device"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(HostBlockDevice::open_path(c.path, reason), nullptr) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
}

TEST_F(HostBlockDeviceTest, AFileTheUserMayOnlyReadIsReadOnly) {
    const std::string readable = make_image("ro.img", 4096);
    const std::string secret = make_image("secret.img", 4096);
    ASSERT_EQ(chmod(readable.c_str(), 0444), 0);
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const std::string out = as_nobody([&] {
        std::string text, reason, why;
        auto device = HostBlockDevice::open_path(readable, reason);
        if (!device) return "open failed: " + reason;
        DeviceError error;
        text += device->writable(why) ? "writable" : "read only: " + why;
        char byte = 0;
        text += device->read(0, &byte, 1, error) ? "|read" : "|no read";
        text += device->write(0, "x", 1, error) ? "|written" : "|" + error.reason;
        text += device->lock(error) ? "|locked" : "|" + error.reason;
        auto none = HostBlockDevice::open_path(secret, reason);
        text += none ? "|opened" : "|" + reason;
        return text;
    });
    EXPECT_EQ(out,
              "read only: the file can only be read|read|the file can only be read|the file can "
              "only be read|permission denied");
}

TEST_F(HostBlockDeviceTest, ALockHeldByAnotherProgramRefusesTheChange) {
    const std::string path = make_image("held.img", 4096);
    std::string reason;
    auto device = HostBlockDevice::open_path(path, reason);
    ASSERT_NE(device, nullptr);
    DeviceError error;
    {
        // An flock on another open file description, as another tool holds it.
        const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
        EXPECT_FALSE(device->lock(error));
        EXPECT_EQ(error.reason, "locked by another program");
        close(other);
    }
    {
        // A read lock on part of the file, of the kind an emulator takes on its disk image.
        const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock part {};
        part.l_type = F_RDLCK;
        part.l_whence = SEEK_SET;
        part.l_start = 100;
        part.l_len = 1;
        ASSERT_EQ(fcntl(other, F_OFD_SETLK, &part), 0);
        error.reason.clear();
        EXPECT_FALSE(device->lock(error));
        EXPECT_EQ(error.reason, "locked by another program");
        close(other);
    }
    // With both gone the lock is taken, and while it is held nobody else gets either kind.
    ASSERT_TRUE(device->lock(error)) << error.reason;
    const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0);
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    EXPECT_NE(fcntl(other, F_OFD_SETLK, &probe), 0);
    device->unlock();
    EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    close(other);
}

TEST_F(HostBlockDeviceTest, AnImageBehindALoopDeviceIsReadOnly) {
    REQUIRE_LOOP_DEVICES();
    const std::string before = make_image("before.img", mebibyte);
    const std::string after = make_image("after.img", mebibyte);
    std::string reason;
    auto opened_first = HostBlockDevice::open_path(after, reason);
    ASSERT_NE(opened_first, nullptr);

    const std::string loop_before = attach_loop(before, false);
    ASSERT_FALSE(loop_before.empty()) << "losetup failed although /dev/loop-control exists";
    loops_.push_back(loop_before);
    auto device = HostBlockDevice::open_path(before, reason);
    ASSERT_NE(device, nullptr) << reason;
    std::string why;
    EXPECT_FALSE(device->writable(why));
    EXPECT_EQ(why, "the image backs the loop device " + loop_before);
    DeviceError error;
    EXPECT_FALSE(device->write(0, "x", 1, error));

    // A loop device set up after the image was opened is seen when a change begins.
    const std::string loop_after = attach_loop(after, false);
    ASSERT_FALSE(loop_after.empty());
    loops_.push_back(loop_after);
    EXPECT_FALSE(opened_first->lock(error));
    EXPECT_EQ(error.reason, "the image backs the loop device " + loop_after);
}

TEST_F(HostBlockDeviceTest, ALoopDeviceWhoseOtherPartitionIsMountedIsReadOnly) {
    REQUIRE_LOOP_DEVICES();
    // Two primary partitions: a small one for a FAT file system, then an ext2 one.
    const uint64_t size = 16 * mebibyte;
    const std::string image = make_image("two.img", size);
    {
        std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char mbr[512] = {};
        const auto entry = [&](int i, unsigned char type, uint32_t start, uint32_t sectors) {
            unsigned char* e = mbr + 0x1BE + 16 * i;
            e[4] = type;
            for (int b = 0; b < 4; ++b) {
                e[8 + b] = static_cast<unsigned char>(start >> (8 * b));
                e[12 + b] = static_cast<unsigned char>(sectors >> (8 * b));
            }
        };
        entry(0, 0x06, 2048, 8192);
        entry(1, 0x83, 10240, 20480);
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        f.write(reinterpret_cast<const char*>(mbr), sizeof mbr);
    }
    const std::string loop = attach_loop(image, true);
    ASSERT_FALSE(loop.empty()) << "losetup failed although /dev/loop-control exists";
    loops_.push_back(loop);
    ASSERT_EQ(access((loop + "p2").c_str(), F_OK), 0) << "no partition devices on " << loop;

    // Unmounted, the whole device is the program's to change.
    std::string reason, why;
    {
        auto device = HostBlockDevice::open_path(loop, reason);
        ASSERT_NE(device, nullptr) << reason;
        EXPECT_TRUE(device->is_block_device());
        EXPECT_EQ(device->size(), size);
        EXPECT_EQ(device->logical_sector_size(), 512u);
        EXPECT_TRUE(device->writable(why)) << why;
    }
    // A FAT file system with one file on the first partition, ext2 on the second.
    std::ofstream(host("hello.txt")) << "hello\n";
    ASSERT_NE(shell("mkfs.fat " + loop + "p1 >/dev/null 2>&1 && MTOOLS_SKIP_CHECK=1 mcopy -i " +
                    loop + "p1 '" + host("hello.txt") + "' ::/ && echo made"),
              "");
    ASSERT_NE(shell("mkfs.ext2 -q " + loop + "p2 && echo made"), "");
    make_dir("mnt");
    ASSERT_NE(shell("mount " + loop + "p2 '" + host("mnt") + "' && echo mounted"), "");
    mounts_.push_back(host("mnt"));

    auto device = HostBlockDevice::open_path(loop, reason);
    ASSERT_NE(device, nullptr) << reason;
    EXPECT_FALSE(device->writable(why));
    EXPECT_EQ(why, "its partition " + loop + "p2 is mounted");
    {
        auto mounted = HostBlockDevice::open_path(loop + "p2", reason);
        ASSERT_NE(mounted, nullptr) << reason;
        EXPECT_FALSE(mounted->writable(why));
        EXPECT_EQ(why, "the device is mounted");
    }
    DeviceError error;
    EXPECT_FALSE(device->write(512 * 2048, "x", 1, error));
    EXPECT_FALSE(device->lock(error));
    char byte = 0;
    EXPECT_TRUE(device->read(510, &byte, 1, error));
    EXPECT_EQ(static_cast<unsigned char>(byte), 0x55);

    // The drive on its first partition lists, and refuses every change.
    auto volume = FatVolume::mount(*device, FatMountOptions{0, 1}, reason);
    ASSERT_NE(volume, nullptr) << reason;
    EXPECT_FALSE(volume->writable(why));
    FatDrive drive(std::move(volume), [] { return FatStamp{}; });
    FindRecord record;
    ASSERT_EQ(drive.find_first("\\*.*", 0x16, record), 0);
    EXPECT_STREQ(record.find_name, "HELLO.TXT");
    EXPECT_EQ(drive.delete_file("\\HELLO.TXT"), 5);
    EXPECT_EQ(drive.set_attributes("\\HELLO.TXT", attr_read_only), 5);
    EXPECT_LT(drive.open_text_write("\\LIST.TXT"), 0);
    // mdir shows the name in the case that the entry's case byte asks for.
    EXPECT_EQ(shell("MTOOLS_SKIP_CHECK=1 mdir -b -i " + loop + "p1 ::/ | tr a-z A-Z"),
              "::/HELLO.TXT");
}

}  // namespace
}  // namespace velk
