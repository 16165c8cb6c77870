// Serves arbitrary bytes as a disk image from memory and runs the FAT volume over it: the
// mount (plain and behind an MBR), the disk figures, every directory listed, each entry's
// facts and contents, a delete, an attribute change and a written file. Nothing may crash,
// hang or read outside the image. Most inputs are laid over a small sound FAT12 or FAT32
// image (XOR), so the mutations reach the FAT and the directories; the others are the whole
// image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/dos.h"
#include "platform/fat/fat_volume.h"
#include "platform/memory/memory_block_device.h"

namespace {

constexpr int deepest = 8;
constexpr std::size_t sector = 512;
constexpr std::size_t sound_sectors = 64;

void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_entry(std::vector<uint8_t>& b, std::size_t at, const char* raw, uint8_t attributes,
               uint16_t cluster, uint32_t size) {
    std::memcpy(&b[at], raw, 11);
    b[at + 11] = attributes;
    put16(b, at + 22, 0x6000);
    put16(b, at + 24, 0x2A21);
    put16(b, at + 26, cluster);
    put16(b, at + 28, static_cast<uint16_t>(size));
    put16(b, at + 30, static_cast<uint16_t>(size >> 16));
}

// Sets an entry in both FAT copies, which start at sector `first_fat`, one sector each.
void put_fat(std::vector<uint8_t>& b, bool fat32, uint32_t cluster, uint32_t value) {
    std::size_t first_fat = fat32 ? 2 : 1;
    for (std::size_t copy = 0; copy < 2; ++copy) {
        std::size_t fat = (first_fat + copy) * sector;
        if (fat32) {
            put16(b, fat + cluster * 4, static_cast<uint16_t>(value));
            put16(b, fat + cluster * 4 + 2, static_cast<uint16_t>(value >> 16));
            continue;
        }
        std::size_t at = fat + cluster * 3 / 2;
        uint16_t pair = static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
        pair = cluster & 1 ? static_cast<uint16_t>((pair & 0x000F) | (value << 4))
                           : static_cast<uint16_t>((pair & 0xF000) | value);
        put16(b, at, pair);
    }
}

// 64 sectors of 512 bytes, two one-sector FATs and clusters of one sector from sector 4 on.
// FAT12: boot, the FATs, a 16-slot fixed root. FAT32: boot, FSInfo, the FATs, the root in
// cluster 2. The root holds a label, a file of two clusters with a long name and a
// subdirectory of two clusters holding a hidden file.
std::vector<uint8_t> sound_image(bool fat32) {
    std::vector<uint8_t> b(sound_sectors * sector, 0);
    const uint8_t boot[] = {0xEB, 0x3C, 0x90, 'M', 'S', 'D', 'O', 'S', '5', '.', '0'};
    std::memcpy(b.data(), boot, sizeof boot);
    put16(b, 11, sector);
    b[13] = 1;
    put16(b, 14, fat32 ? 2 : 1);
    b[16] = 2;
    put16(b, 17, fat32 ? 0 : 16);
    put16(b, 19, sound_sectors);
    b[21] = 0xF8;
    put16(b, 22, fat32 ? 0 : 1);
    b[510] = 0x55;
    b[511] = 0xAA;
    uint32_t end = fat32 ? 0x0FFFFFFF : 0xFFF;
    uint32_t first = fat32 ? 3 : 2;  // the first cluster after the root
    std::size_t root = 3 * sector;
    if (fat32) {
        put16(b, 36, 1);  // sectors per FAT
        put16(b, 44, 2);  // root cluster
        put16(b, 48, 1);  // FSInfo sector
        const uint8_t lead[] = {0x52, 0x52, 0x61, 0x41}, mid[] = {0x72, 0x72, 0x41, 0x61},
                      trail[] = {0x00, 0x00, 0x55, 0xAA};
        std::memcpy(&b[sector], lead, 4);
        std::memcpy(&b[sector + 484], mid, 4);
        std::memcpy(&b[sector + 508], trail, 4);
        put_fat(b, fat32, 2, end);
        root = 4 * sector;
    }
    put_fat(b, fat32, 0, fat32 ? 0x0FFFFFF8 : 0xFF8);
    put_fat(b, fat32, 1, end);
    put_fat(b, fat32, first, first + 1);
    put_fat(b, fat32, first + 1, end);
    put_fat(b, fat32, first + 2, first + 3);
    put_fat(b, fat32, first + 3, end);
    put_fat(b, fat32, first + 4, end);
    put_entry(b, root, "FUZZVOL    ", velk::attr_volume, 0, 0);
    std::size_t lfn = root + 32;
    b[lfn] = 0x41;
    const char* name = "readme.txt";
    const int units[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int i = 0; i < 13; ++i) put16(b, lfn + units[i], i < 10 ? name[i] : i == 10 ? 0 : 0xFFFF);
    b[lfn + 11] = 0x0F;
    const char* raw = "README  TXT";
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<uint8_t>(raw[i]));
    b[lfn + 13] = sum;
    put_entry(b, root + 64, raw, velk::attr_archive, static_cast<uint16_t>(first), 700);
    put_entry(b, root + 96, "SUB        ", velk::attr_directory, static_cast<uint16_t>(first + 2),
              0);
    std::size_t sub = (4 + first + 2 - 2) * sector;
    put_entry(b, sub, ".          ", velk::attr_directory, static_cast<uint16_t>(first + 2), 0);
    put_entry(b, sub + 32, "..         ", velk::attr_directory, 0, 0);
    put_entry(b, sub + 64, "DEEP    TXT", velk::attr_archive | velk::attr_hidden,
              static_cast<uint16_t>(first + 4), 10);
    return b;
}

// Bit 0 of the first byte: the rest is the whole image; else bit 1 picks the sound FAT32
// image over the FAT12 one, and the rest is laid over it.
std::vector<uint8_t> image_of(const uint8_t* data, std::size_t size) {
    if (size > 0 && (data[0] & 1)) return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> image = sound_image(size > 0 && (data[0] & 2));
    for (std::size_t i = 1; i < size && i - 1 < image.size(); ++i) image[i - 1] ^= data[i];
    return image;
}

constexpr std::size_t most_directories = 64;

struct Walk {
    velk::FatVolume& volume;
    std::set<uint32_t> seen;
    velk::FatEntry deletable;
    bool found = false;

    void list(uint32_t directory, int depth) {
        if (depth > deepest || seen.size() >= most_directories) return;
        if (!seen.insert(directory).second) return;
        velk::FatListing listing;
        if (!volume.list_directory(directory, listing).ok()) return;
        for (velk::FatEntry& e : listing.entries) {
            velk::FatEntryFacts facts = volume.facts(e);
            if (facts.space_bytes != uint64_t{facts.cluster_count} * volume.bytes_per_cluster())
                std::abort();
            (void)velk::fat_mask_admits(velk::attr_hidden, e.attributes);
            if (e.attributes & velk::attr_directory) {
                if (e.name != "." && e.name != "..") list(e.first_cluster, depth + 1);
                continue;
            }
            volume.read_file(e, [](const uint8_t*, std::size_t) { return true; });
            if (!found && !(e.attributes & velk::attr_volume)) {
                deletable = e;
                found = true;
            }
        }
    }
};

void exercise(velk::FatVolume& volume) {
    uint64_t free = 0;
    volume.free_bytes(free);
    Walk walk{volume, {}, {}, false};
    walk.list(0, 0);
    if (walk.found) {
        velk::FatEntry e = walk.deletable;
        volume.set_attributes(e, velk::attr_archive);
        volume.delete_file(e);
    }
    volume.write_file(0, "LIST.TXT", "a listing\r\n", velk::FatStamp{});
    velk::FatListing after;
    volume.list_directory(0, after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (int partition : {0, 1}) {
        std::vector<uint8_t> image = image_of(data, size);
        std::size_t length = image.size();
        velk::MemoryBlockDevice device(std::move(image));
        std::string reason;
        auto volume = velk::FatVolume::mount(device, velk::FatMountOptions{0, partition}, reason);
        if (!volume) {
            if (reason.empty()) std::abort();
            continue;
        }
        exercise(*volume);
        if (device.bytes.size() != length) std::abort();
    }
    return 0;
}
