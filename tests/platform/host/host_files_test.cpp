// Delete and attributes on real files: what is refused, that a link's target is never
// touched, and that an action on a listed entry reaches that entry or nothing, even after
// the directory changed under the listing. Also the disk figures of the listed directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

using HostFiles = HostDirTest;

TEST_F(HostFiles, DeleteRemovesPlainFilesAndLinksOnly) {
    make_file("plain.txt", "x");
    make_file("ro.txt", "x", 0444);
    make_dir("sub");
    make_dir("emptyro", 0555);
    ASSERT_EQ(mkfifo(host("fifo").c_str(), 0644), 0);
    make_file("target.txt", "keep");
    make_link("target.txt", "link");
    make_link("ro.txt", "linkro");
    make_link("sub", "linkdir");
    make_link("nowhere", "dangling");
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "through the listing" : "by the path rules");
        if (listed) list_fixture();
        for (const char* refused : {"RO.TXT", "SUB", "EMPTYRO", "FIFO", "LINKRO", "LINKDIR"}) {
            EXPECT_NE(dos.delete_file(at(refused).c_str()), 0) << refused;
        }
        for (const char* name : {"ro.txt", "sub", "emptyro", "fifo", "linkro", "linkdir"})
            EXPECT_TRUE(exists(name)) << name;
        EXPECT_EQ(mode_of("ro.txt"), 0444u);
    }
    EXPECT_EQ(dos.delete_file(at("PLAIN.TXT").c_str()), 0);
    EXPECT_FALSE(exists("plain.txt"));
    EXPECT_EQ(dos.delete_file(at("LINK").c_str()), 0);
    EXPECT_FALSE(exists("link"));
    EXPECT_EQ(contents("target.txt"), "keep");
    EXPECT_EQ(dos.delete_file(at("DANGLING").c_str()), 0);
    EXPECT_FALSE(exists("dangling"));
    // Gone is gone: a second delete fails.
    EXPECT_NE(dos.delete_file(at("PLAIN.TXT").c_str()), 0);
    EXPECT_NE(dos.delete_file(at("*.TXT").c_str()), 0);
    EXPECT_NE(dos.delete_file(at("nosuch").c_str()), 0);
    EXPECT_NE(dos.delete_file("A:\\X"), 0);
    EXPECT_TRUE(exists("target.txt"));
}

TEST_F(HostFiles, DeleteByShortNameWithoutAListing) {
    make_file("Long File Name.txt");
    make_file("Long File Other.txt");
    EXPECT_EQ(dos.delete_file("longfi~2.txt"), 0);
    EXPECT_TRUE(exists("Long File Name.txt"));
    EXPECT_FALSE(exists("Long File Other.txt"));
}

TEST_F(HostFiles, AFileReplacedAfterTheListingIsLeftAlone) {
    make_file("report.txt", "listed", 0644);
    list_fixture();
    // Renamed away, and another put in its place.
    ASSERT_EQ(rename(host("report.txt").c_str(), host("report.old").c_str()), 0);
    make_file("report.txt", "newcomer", 0644);
    uint16_t attrib = 0xFFFF;
    EXPECT_NE(dos.delete_file(at("REPORT.TXT").c_str()), 0);
    EXPECT_NE(dos.delete_file("report.txt"), 0);  // the same directory by another route
    EXPECT_NE(dos.set_attributes(at("REPORT.TXT").c_str(), attr_read_only), 0);
    EXPECT_NE(dos.get_attributes(at("REPORT.TXT").c_str(), attrib), 0);
    EXPECT_EQ(contents("report.txt"), "newcomer");
    EXPECT_EQ(mode_of("report.txt"), 0644u);
    EXPECT_EQ(contents("report.old"), "listed");
    // The renamed file is not reachable under its listed name either.
    EXPECT_NE(dos.delete_file(at("REPORT.OLD").c_str()), 0);
    // A fresh listing knows the newcomer.
    list_fixture();
    EXPECT_EQ(dos.delete_file(at("REPORT.TXT").c_str()), 0);
    EXPECT_FALSE(exists("report.txt"));
}

TEST_F(HostFiles, AListedFileDeletedAndMadeAnewIsLeftAlone) {
    // The new file often gets the freed inode number back.
    for (int i = 0; i < 5; ++i) make_file("f" + std::to_string(i), "old");
    list_fixture();
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i);
        ASSERT_EQ(unlink(host(name).c_str()), 0);
        make_file(name, "new");
        EXPECT_NE(dos.delete_file(name.c_str()), 0) << name;
        EXPECT_NE(dos.set_attributes(name.c_str(), attr_read_only), 0) << name;
        EXPECT_EQ(contents(name), "new");
        EXPECT_EQ(mode_of(name), 0644u);
    }
}

// On a filesystem that keeps no birth time (ext2 with small inodes, whose clock counts whole
// seconds), a file deleted and made anew on the freed inode number is still told from the
// listed one, and the program's own change of a listed file leaves it the listed one.
TEST_F(HostFiles, WithoutBirthTimesAFileMadeAnewIsStillLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    make_dir("e2");
    const std::string image = host("e2.img");
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("truncate -s 8M " + image + quiet).c_str()) != 0 ||
        std::system(("mkfs.ext2 -q -I 128 -F " + image + quiet).c_str()) != 0 ||
        std::system(("mount -o loop " + image + " " + host("e2") + quiet).c_str()) != 0)
        GTEST_SKIP() << "no loop-mounted ext2 here";
    struct Unmount {
        std::string dir;
        ~Unmount() {
            // Lazily: the listing still holds the directory open.
            if (std::system(("umount -l " + dir + " >/dev/null 2>&1").c_str()) != 0)
                ADD_FAILURE() << "cannot unmount " << dir;
        }
    } unmount{host("e2")};
    struct statx x {};
    ASSERT_EQ(statx(AT_FDCWD, host("e2").c_str(), 0, STATX_BTIME, &x), 0);
    if ((x.stx_mask & STATX_BTIME) != 0) GTEST_SKIP() << "this ext2 keeps birth times";

    make_file("e2/keep", "mine");
    for (int i = 0; i < 3; ++i) make_file("e2/f" + std::to_string(i), "old");
    ASSERT_FALSE(find_all(dos, at("E2\\*.*")).empty());
    EXPECT_EQ(dos.set_attributes(at("E2\\KEEP").c_str(), attr_read_only), 0);
    EXPECT_EQ(mode_of("e2/keep"), 0444u);
    EXPECT_EQ(dos.set_attributes(at("E2\\KEEP").c_str(), 0), 0);
    EXPECT_EQ(dos.delete_file(at("E2\\KEEP").c_str()), 0);
    EXPECT_FALSE(exists("e2/keep"));

    sleep(1);  // the filesystem's clock counts whole seconds
    for (int i = 0; i < 3; ++i) {
        const std::string name = "e2/f" + std::to_string(i);
        ASSERT_EQ(unlink(host(name).c_str()), 0);
        make_file(name, "new");
        const std::string dos_name = at("E2\\F" + std::to_string(i));
        EXPECT_NE(dos.delete_file(dos_name.c_str()), 0) << name;
        EXPECT_NE(dos.set_attributes(dos_name.c_str(), attr_read_only), 0) << name;
        EXPECT_EQ(contents(name), "new");
        EXPECT_EQ(mode_of(name), 0644u);
    }
}

TEST_F(HostFiles, TheListedDirectoryReachedThroughALinkIsStillTheListing) {
    make_dir("real");
    make_file("real/a.txt", "listed");
    make_link("real", "alias");
    ASSERT_FALSE(find_all(dos, at("REAL\\*.*")).empty());
    ASSERT_EQ(rename(host("real/a.txt").c_str(), host("real/b.txt").c_str()), 0);
    make_file("real/a.txt", "newcomer");
    EXPECT_NE(dos.delete_file(at("ALIAS\\A.TXT").c_str()), 0);
    EXPECT_EQ(contents("real/a.txt"), "newcomer");
}

TEST_F(HostFiles, AListedFileThatBecameADirectoryIsLeftAlone) {
    make_file("thing");
    list_fixture();
    ASSERT_EQ(unlink(host("thing").c_str()), 0);
    make_dir("thing");
    EXPECT_NE(dos.delete_file(at("THING").c_str()), 0);
    EXPECT_TRUE(exists("thing"));
}

TEST_F(HostFiles, ASiblingThatShiftsTheAliasesDoesNotRedirectAnAction) {
    make_file("Long Name B.txt", "shown");
    const FindRecord shown = record_named(dos, at("*.*"), "LONGNA~1.TXT");
    EXPECT_EQ(shown.find_size, 5u);
    // A new sibling sorts first, so a fresh listing would give it ~1.
    make_file("Long Name A.txt", "new");
    EXPECT_EQ(dos.set_attributes(at("LONGNA~1.TXT").c_str(), attr_read_only), 0);
    EXPECT_EQ(mode_of("Long Name B.txt"), 0444u);
    EXPECT_EQ(mode_of("Long Name A.txt"), 0644u);
    EXPECT_EQ(dos.set_attributes("longna~1.txt", 0), 0);
    EXPECT_EQ(dos.delete_file("LONGNA~1.TXT"), 0);
    EXPECT_FALSE(exists("Long Name B.txt"));
    EXPECT_EQ(contents("Long Name A.txt"), "new");
    // A name the listing never had is not looked for elsewhere.
    EXPECT_NE(dos.delete_file(at("LONGNA~2.TXT").c_str()), 0);
    EXPECT_TRUE(exists("Long Name A.txt"));
}

TEST_F(HostFiles, SetAttributesChangesOnlyTheWritePermissions) {
    make_file("f", "", 0664);
    make_dir("d");
    make_file("t", "", 0644);
    make_link("t", "l");
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "through the listing" : "by the path rules");
        if (listed) list_fixture();
        ASSERT_EQ(chmod(host("f").c_str(), 0664), 0);
        uint16_t attrib = 0;
        ASSERT_EQ(dos.get_attributes(at("F").c_str(), attrib), 0);
        EXPECT_EQ(attrib, 0x20);
        EXPECT_EQ(dos.set_attributes(at("F").c_str(), attr_read_only), 0);
        EXPECT_EQ(mode_of("f"), 0444u);
        ASSERT_EQ(dos.get_attributes(at("F").c_str(), attrib), 0);
        EXPECT_EQ(attrib, 0x21);
        // Clearing it gives back the owner's write permission only.
        EXPECT_EQ(dos.set_attributes(at("F").c_str(), 0), 0);
        EXPECT_EQ(mode_of("f"), 0644u);
        // Bits that cannot be set are left as they are.
        EXPECT_EQ(dos.set_attributes(at("F").c_str(), attr_hidden | attr_system | attr_archive), 0);
        EXPECT_EQ(mode_of("f"), 0644u);
        EXPECT_TRUE(exists("f"));
        // A directory's permissions are never changed; a link's target is never reached.
        EXPECT_NE(dos.set_attributes(at("D").c_str(), attr_read_only), 0);
        EXPECT_EQ(mode_of("d"), 0755u);
        EXPECT_NE(dos.set_attributes(at("L").c_str(), attr_read_only), 0);
        EXPECT_EQ(mode_of("t"), 0644u);
        ASSERT_EQ(dos.get_attributes(at("D").c_str(), attrib), 0);
        EXPECT_EQ(attrib, 0x10);
        EXPECT_NE(dos.get_attributes(at("NOSUCH").c_str(), attrib), 0);
    }
}

TEST_F(HostFiles, DiskFiguresFollowTheListedDirectory) {
    DiskFigures figures;
    EXPECT_NE(dos.disk_free(1, figures), 0);
    EXPECT_NE(dos.disk_free(4, figures), 0);
    struct statvfs here {};
    ASSERT_EQ(statvfs(root.c_str(), &here), 0);
    ASSERT_EQ(dos.disk_free(0, figures), 0);
    EXPECT_EQ(figures.cluster_bytes, here.f_frsize);
    // Another filesystem, listed while the current directory stays here.
    struct statvfs shm {};
    char name[] = "/dev/shm/vkXXXXXX";
    if (statvfs("/dev/shm", &shm) != 0 || shm.f_fsid == here.f_fsid || mkdtemp(name) == nullptr)
        GTEST_SKIP() << "no second filesystem";
    FindRecord r;
    const std::string pattern = std::string("C:") + name + "/*.*";
    const int found = dos.find_first(pattern.c_str(), 0x17, r);
    ASSERT_EQ(dos.disk_free(3, figures), 0);
    rmdir(name);
    ASSERT_EQ(found, 0);
    EXPECT_EQ(figures.cluster_bytes, shm.f_frsize);
    const uint64_t expected = static_cast<uint64_t>(shm.f_bavail) * shm.f_frsize;
    EXPECT_NEAR(static_cast<double>(figures.free_bytes), static_cast<double>(expected),
                64.0 * 1024 * 1024);
}

}  // namespace
}  // namespace velk::testing
