// A FAT drive under the DOS kernel, over an image built by mkfs.fat and mtools and served from
// memory: listings as DOS gives them, the drive's own current directory, disk figures, text
// files, the viewer's bytes, and changes that go through the listed record: refused when the
// entry changed behind the program's back, passed for a file the drive itself wrote.
#include "platform/fat/fat_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_kernel.h"
#include "platform/memory/memory_block_device.h"
#include "platform/memory/memory_drive.h"
#include "platform/memory/memory_video.h"
#include "tests/platform/fat/fat_image.h"

namespace velk {
namespace {

using namespace fat_test;
using Names = std::vector<std::string>;

class FatDriveTest : public ::testing::TestWithParam<ImageKind> {
protected:
    void SetUp() override {
        image = build_image(dir, GetParam());
        device = std::make_unique<MemoryBlockDevice>(load(image.file));
        std::string reason;
        auto volume = FatVolume::mount(*device, FatMountOptions{image.offset, 0}, reason);
        ASSERT_NE(volume, nullptr) << reason;
        fat = std::make_unique<FatDrive>(std::move(volume), [] {
            return FatStamp{pack_time(10, 20, 30), pack_date(2024, 2, 29)};
        });
        memory.add_drive('C', 4096, 1'000'000);
        dos.attach('C', host_drive);
        dos.attach('A', *fat);
    }
    Names names(const std::string& pattern, uint8_t mask = 0x16) {
        Names out;
        FindRecord r;
        for (int rc = dos.find_first(pattern.c_str(), mask, r); rc == 0; rc = dos.find_next(r))
            out.emplace_back(r.find_name);
        return out;
    }
    // The same disk as another program sees it: a second volume over the same bytes.
    std::unique_ptr<FatVolume> another_program() {
        std::string reason;
        return FatVolume::mount(*device, FatMountOptions{image.offset, 0}, reason);
    }
    // Writes the device's bytes back to the image file for the oracles.
    void write_back() { save(image.file, device->bytes); }

    ScratchDir dir;
    BuiltImage image;
    std::unique_ptr<MemoryBlockDevice> device;
    std::unique_ptr<FatDrive> fat;
    MemoryConsole console;
    MemoryDos memory{console};
    MemoryDrive host_drive{memory, 'C', true};
    MemoryKernelHost host{memory};
    DosKernel dos{console, host};
};

TEST_P(FatDriveTest, ListingsAreTheStoredNamesAsMtoolsListsThem) {
    Names expected;
    for (const MdirEntry& e : mdir(image, "/SUB")) expected.push_back(e.name);
    Names found = names("A:\\SUB\\*.*");
    EXPECT_EQ(found.size(), expected.size());
    for (const std::string& name : expected)
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
    EXPECT_EQ(names("a:/sub/*.txt"), (Names{"HIDDEN.TXT", "RO.TXT"}));
    EXPECT_EQ(names("A:\\SUB\\*.*", 0), (Names{"RO.TXT"}));  // hidden and system need their bits
    EXPECT_EQ(names("A:\\readme.txt"), (Names{"README.TXT"}));
    EXPECT_TRUE(names("A:\\NOWHERE\\*.*").empty());
}

TEST_P(FatDriveTest, TheDriveKeepsItsCurrentDirectoryInStoredSpelling) {
    EXPECT_EQ(dos.run_command("cd a:\\sub\\nested"), 0);
    char cwd[path_max];
    ASSERT_EQ(dos.current_directory(1, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "A:\\SUB\\NESTED");
    EXPECT_EQ(names("A:*.TXT"), (Names{"DEEP.TXT"}));
    EXPECT_EQ(names("A:..\\*.SYS"), (Names{"SYSTEM.SYS"}));
    // Neither a file nor a missing name can be entered.
    EXPECT_NE(dos.change_directory("A:\\README.TXT"), 0);
    EXPECT_NE(dos.change_directory("A:\\MISSING"), 0);
    ASSERT_EQ(dos.current_directory(1, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "A:\\SUB\\NESTED");
    EXPECT_EQ(dos.change_directory("A:\\"), 0);
    ASSERT_EQ(dos.current_directory(1, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "A:\\");
}

TEST_P(FatDriveTest, AStoredNameWithABlankInsideIsOneName) {
    // SUB stored as "MY DIR", README.TXT as "READ ME.TXT", as another system may write them.
    FatEntry sub, readme;
    ASSERT_TRUE(fat->volume().find_entry(0, "SUB", sub).ok());
    ASSERT_TRUE(fat->volume().find_entry(0, "README.TXT", readme).ok());
    const char my_dir[] = "MY DIR     ";
    const char read_me[] = "READ ME TXT";
    std::copy(my_dir, my_dir + 11, device->bytes.begin() + static_cast<long>(sub.place.offset));
    std::copy(read_me, read_me + 11,
              device->bytes.begin() + static_cast<long>(readme.place.offset));
    EXPECT_EQ(names("A:\\READ*.*"), (Names{"READ ME.TXT"}));
    EXPECT_EQ(dos.run_command("cd A:\\my dir\\nested"), 0);
    char cwd[path_max];
    ASSERT_EQ(dos.current_directory(1, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "A:\\MY DIR\\NESTED");
    EXPECT_EQ(dos.delete_file("A:\\READ ME.TXT"), 0);
    EXPECT_TRUE(names("A:\\READ*.*").empty());
    EXPECT_EQ(names("A:\\EXACT.BIN"), (Names{"EXACT.BIN"}));
}

// The lines of the information box, label and text.
std::vector<std::string> lines_of(const EntryInfo& info) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < info.count; ++i)
        out.push_back(std::string(info.lines[i].label) + ": " + info.lines[i].text);
    return out;
}

TEST_P(FatDriveTest, TheInformationBoxShowsWhatTheDiskStores) {
    const uint32_t cluster = fat->volume().bytes_per_cluster();
    FatEntry readme, big;
    ASSERT_TRUE(fat->volume().find_entry(0, "README.TXT", readme).ok());
    ASSERT_TRUE(fat->volume().find_entry(0, "BIG.BIN", big).ok());
    const uint32_t big_clusters = (70000 + cluster - 1) / cluster;
    const auto grouped = [](uint64_t v) {
        std::string d = std::to_string(v);
        for (std::size_t at = d.size(); at > 3; at -= 3) d.insert(at - 3, ",");
        return d;
    };
    ASSERT_FALSE(names("A:\\*.*").empty());
    EntryInfo info;
    ASSERT_EQ(dos.entry_info("A:\\README.TXT", info), 0);
    EXPECT_EQ(lines_of(info),
              (Names{"Short name: README.TXT", "Attributes: ---A",
                     "Clusters: 1 from cluster " + std::to_string(readme.first_cluster),
                     "Space: " + grouped(cluster) + " bytes in clusters of " + grouped(cluster),
                     "Stored time: 2023-05-06 07:08:10"}));
    EXPECT_EQ(info.lines[0].fit, InfoFit::wrap);
    ASSERT_EQ(dos.entry_info("A:\\big.bin", info), 0);
    EXPECT_EQ(lines_of(info)[2], "Clusters: " + grouped(big_clusters) + " from cluster " +
                                     std::to_string(big.first_cluster));
    EXPECT_EQ(lines_of(info)[3], "Space: " + grouped(uint64_t{big_clusters} * cluster) +
                                     " bytes in clusters of " + grouped(cluster));
    ASSERT_EQ(dos.entry_info("A:\\EMPTY.DAT", info), 0);
    EXPECT_EQ(lines_of(info)[2], "Clusters: none");
    // A long name stored beside the short one is shown too, in UTF-8.
    const Names longs = names("A:\\LONGFI*.*");
    ASSERT_EQ(longs.size(), 1u);
    ASSERT_EQ(dos.entry_info(("A:\\" + longs[0]).c_str(), info), 0);
    EXPECT_EQ(lines_of(info)[0], "Short name: " + longs[0]);
    EXPECT_EQ(lines_of(info)[1], "Long name: Long File Name.txt");
    EXPECT_EQ(lines_of(info).back(), "Stored time: 2001-02-03 04:05:06");
    EXPECT_EQ(dos.entry_info("A:\\MISSING.TXT", info), 2);
}

TEST(FatDriveTexts, NamesAreShownAsTextThatCannotActOnATerminal) {
    EXPECT_EQ(shown_short_name("README.TXT"), "README.TXT");
    // A stored byte from 80h up is its code page 437 letter (82h: e acute); a control byte is
    // escaped.
    EXPECT_EQ(shown_short_name("\x82T\x1B.TXT"), "\xC3\xA9T\\033.TXT");
    EXPECT_EQ(shown_short_name("\x7F\xE1"), "\\177\xC3\x9F");
    EXPECT_EQ(shown_long_name(u"Caf\u00e9 \u00fcber.txt"),
              "Caf\xC3\xA9 \xC3\xBC"
              "ber.txt");
    EXPECT_EQ(shown_long_name(u"a\x1B[2Jb"), "a\\u001B[2Jb");
    EXPECT_EQ(shown_long_name(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(shown_long_name(std::u16string(1, char16_t{0xD800}) + u"x"), "\\uD800x");
    EXPECT_EQ(shown_long_name(std::u16string(1, char16_t{0xDC00})), "\\uDC00");
    EXPECT_EQ(shown_long_name(u"\u0085"), "\\u0085");  // a C1 control
}

TEST_P(FatDriveTest, FiguresTextAndViewerCopyAreTheDisks) {
    DiskFigures figures;
    ASSERT_EQ(dos.disk_free(1, figures), 0);
    EXPECT_EQ(figures.cluster_bytes, fat->volume().bytes_per_cluster());
    uint64_t free = 0;
    ASSERT_TRUE(fat->volume().free_bytes(free).ok());
    EXPECT_EQ(figures.free_bytes, free);
    char text[64];
    EXPECT_EQ(dos.read_text_file("A:\\README.TXT", text, sizeof text), 6);
    EXPECT_STREQ(text, "hello\n");
    EXPECT_EQ(dos.file_length("A:\\BIG.BIN"), 70000u);
    EXPECT_EQ(dos.run_command("list A:\\SUB\\NESTED\\DEEP.TXT"), 0);
    ASSERT_EQ(host.viewed.size(), 1u);
    EXPECT_EQ(host.viewed[0].name, "DEEP.TXT");
    EXPECT_EQ(host.viewed[0].bytes, "deep");
}

TEST_P(FatDriveTest, AChangeGoesThroughTheListedRecord) {
    ASSERT_FALSE(names("A:\\*.*").empty());
    // Another program replaces README.TXT after the listing: the delete is refused.
    auto other = another_program();
    ASSERT_NE(other, nullptr);
    FatEntry readme;
    ASSERT_TRUE(other->find_entry(0, "README.TXT", readme).ok());
    ASSERT_TRUE(other->delete_file(readme).ok());
    ASSERT_TRUE(
        other->write_file(0, "README.TXT", "a new file", FatStamp{0, pack_date(2020, 1, 1)}).ok());
    EXPECT_NE(dos.delete_file("A:\\README.TXT"), 0);
    EXPECT_STREQ(dos.last_error_text(), "changed since it was listed");
    // Entries nobody touched change, and a second change of the same entry passes too.
    EXPECT_EQ(dos.set_attributes("A:\\EXACT.BIN", attr_read_only | attr_archive), 0);
    EXPECT_EQ(dos.set_attributes("A:\\EXACT.BIN", attr_archive), 0);
    EXPECT_EQ(dos.delete_file("A:\\EXACT.BIN"), 0);
    EXPECT_EQ(names("A:\\EXACT.BIN"), Names{});

    // A listing written to the drive can be changed through the listing at once.
    const TextHandle list = dos.open_text_write("A:\\LIST.TXT");
    ASSERT_GE(list, 0);
    dos.write_text(list, "line\n");
    ASSERT_EQ(dos.close_text(list), 0);
    EXPECT_EQ(dos.set_attributes("A:\\LIST.TXT", attr_read_only), 0);
    uint16_t attributes = 0;
    ASSERT_EQ(dos.get_attributes("A:\\LIST.TXT", attributes), 0);
    EXPECT_EQ(attributes, attr_read_only);
    write_back();
    const Command type = run("mtype " + image.mtools_image() + " ::/LIST.TXT");
    EXPECT_EQ(type.output, "line\r\n");
    // Not a valid 8.3 name, or a read-only target: nothing is opened.
    EXPECT_EQ(dos.open_text_write("A:\\LONG NAME.TEXT"), -3);  // path not found
    EXPECT_EQ(dos.open_text_write("A:\\LIST.TXT"), -5);        // access denied
}

INSTANTIATE_TEST_SUITE_P(Images, FatDriveTest,
                         ::testing::Values(ImageKind::floppy12, ImageKind::disk16,
                                           ImageKind::disk32),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(kind_name(info.param)))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
}  // namespace velk
