// Builds every record's sort key once and ranks the records by it.
//
// A key is held as three 64-bit words compared in order. A text key (name, extension, age)
// is its bytes packed big-endian and zero-padded, so comparing the words compares the bytes
// as unsigned values up to the first difference, with a key that is a prefix of the other
// sorting first. A number key (size, attribute, efficiency) is mapped to words whose order
// is the order of the numbers.
#include "table/sort_keys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace velk {
namespace {

using Key = std::array<uint64_t, 3>;
inline constexpr std::size_t key_bytes = sizeof(Key);

// Appends a stored text field up to its NUL (or its full width) to the key bytes.
std::size_t append_field(unsigned char* bytes, std::size_t at, const char* field,
                         std::size_t width) {
    std::size_t length = strnlen(field, width);
    std::memcpy(bytes + at, field, length);
    return at + length;
}

Key pack_text(const unsigned char* bytes) {
    Key key{};
    for (std::size_t b = 0; b < key_bytes; ++b) key[b / 8] = key[b / 8] << 8 | bytes[b];
    return key;
}

// The size column that the size sort orders by: the DOS size, the waste or the total.
uint64_t size_column(const FileEntry& e, int size_mode) {
    if (size_mode == size_mode_dos) return e.size_value;
    if (size_mode == size_mode_waste || size_mode == size_mode_all) return e.waste_value;
    return e.total_value;
}

// Float bits turned into an unsigned number of the same order. The efficiency is always
// 0.0 to 100.0; -0.0 counts as 0.0 and a NaN (which the scan never stores) as 0.0 too, so
// the order stays well defined.
uint64_t float_order(float value) {
    if (value == 0.0f || value != value) value = 0.0f;
    uint32_t bits = std::bit_cast<uint32_t>(value);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

Key build_key(const FileEntry& e, SortKey kind, int size_mode) {
    unsigned char bytes[key_bytes] = {};
    std::size_t at = 0;
    switch (kind) {
        case SortKey::name:
            // Directories first: '.' is below every name character, FEh above them.
            std::memset(bytes, e.kind_mark == 'x' ? '.' : 0xFE, 8);
            at = append_field(bytes, 8, e.name, sizeof e.name);
            append_field(bytes, at, e.ext, sizeof e.ext);
            return pack_text(bytes);
        case SortKey::ext:
            at = append_field(bytes, 0, e.ext, sizeof e.ext);
            append_field(bytes, at, e.name, sizeof e.name);
            return pack_text(bytes);
        case SortKey::age:
            at = append_field(bytes, 0, e.date_key, sizeof e.date_key);
            append_field(bytes, at, e.time_key, sizeof e.time_key);
            return pack_text(bytes);
        case SortKey::size:
            // A directory is below every file, a file of 0 bytes included.
            if (is_directory(e)) return Key{0, 0, 0};
            return Key{1, size_column(e, size_mode), 0};
        case SortKey::attrib: return Key{static_cast<uint64_t>(e.attrib + 32768), 0, 0};
        case SortKey::efficiency: return Key{float_order(e.efficiency), 0, 0};
    }
    return Key{};
}

}  // namespace

int rank_entries(const Program& p, SortKey kind, int count, uint16_t* rank) {
    std::array<Key, table_capacity> keys;
    std::array<uint16_t, table_capacity> order;
    for (int k = 0; k < count; ++k) {
        keys[k] = build_key(p.table.entries[k], kind, p.control.size_mode);
        order[k] = static_cast<uint16_t>(k);
    }
    std::sort(order.begin(), order.begin() + count,
              [&keys](uint16_t a, uint16_t b) { return keys[a] < keys[b]; });
    int highest = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0 && keys[order[k - 1]] < keys[order[k]]) ++highest;
        rank[order[k]] = static_cast<uint16_t>(highest);
    }
    return highest;
}

}  // namespace velk
