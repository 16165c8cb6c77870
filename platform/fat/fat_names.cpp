// The name and mask rules of the FAT drive: which entries a find mask admits, and the stored
// 11-byte form of a short name typed as text.
#include <cstring>

#include "platform/dos.h"
#include "platform/fat/fat_directory.h"

namespace velk {
namespace {

// Decides from attribute bits alone whether a search admits an entry, and turns a typed name into
// its blank-padded, upper-case stored form. The two functions share no state and read nothing from
// the disk.
constexpr std::size_t base_most = 8;
constexpr std::size_t extension_most = 3;

bool allowed_in_short_name(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return false;
    return std::strchr(" \"*+,./:;<=>?[\\]|", c) == nullptr;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool fat_mask_admits(uint8_t mask, uint8_t attributes) {
    if (attributes & attr_volume) return (mask & attr_volume) != 0;
    uint8_t special = attributes & (attr_hidden | attr_system | attr_directory);
    // Hidden, system and directory must each be in the mask when the entry has them: a hidden
    // system file stays out under a mask with hidden alone. Read-only and archive never keep an
    // entry out.
    return (special & mask) == special;
}

bool fat_short_name(std::string_view text, FatRawName& raw) {
    // The first dot splits the name, so a second one, as in A.B.C, lands in the extension and is
    // refused there.
    std::size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (base.empty() || base.size() > base_most || extension.size() > extension_most) return false;
    raw.fill(' ');
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (!allowed_in_short_name(static_cast<unsigned char>(base[i]))) return false;
        raw[i] = static_cast<uint8_t>(upper_ascii(base[i]));
    }
    for (std::size_t i = 0; i < extension.size(); ++i) {
        if (!allowed_in_short_name(static_cast<unsigned char>(extension[i]))) return false;
        raw[base_most + i] = static_cast<uint8_t>(upper_ascii(extension[i]));
    }
    // Stored as it is, this first byte would make the slot read as deleted.
    if (raw[0] == dir_deleted_mark) raw[0] = dir_e5_stand_in;
    return true;
}

}  // namespace velk
