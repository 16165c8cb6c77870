// Alias parts and the tail table: taken tails per family in an open-addressing table, each
// taken number pointing on towards the next free one, the chain shortened on every walk.
#include "platform/host/alias_tails.h"

#include <algorithm>
#include <array>

#include "platform/host/short_names.h"

namespace velk {
namespace {

constexpr std::size_t longest_tail_digits = 7;  // "~9999999" fills the 8-character base
constexpr std::size_t base_length = 8;
constexpr std::size_t family_bits_per_char = 6;

constexpr std::array<uint32_t, longest_tail_digits + 1> powers_of_ten = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// A code 1..63 for each character a short name may hold; 0 for padding.
struct FamilyCodes {
    uint8_t code[256] = {};
    FamilyCodes() {
        uint8_t next = 1;
        for (int c = 0; c < 256; ++c)
            if (c != '.' && is_dos_name_char(static_cast<unsigned char>(c))) code[c] = next++;
    }
};

// The prefix (at most 7 characters) and the extension (at most 3) in 60 bits.
uint64_t family_of(std::string_view prefix, std::string_view ext) {
    static const FamilyCodes codes;
    uint64_t key = 0;
    for (std::size_t i = 0; i < longest_tail_digits; ++i)
        key = (key << family_bits_per_char) |
              (i < prefix.size() ? codes.code[static_cast<unsigned char>(prefix[i])] : 0);
    for (std::size_t i = 0; i < 3; ++i)
        key = (key << family_bits_per_char) |
              (i < ext.size() ? codes.code[static_cast<unsigned char>(ext[i])] : 0);
    return key;
}

std::size_t hash_of(uint64_t family, uint32_t number) {
    uint64_t h = family * 0x9E3779B97F4A7C15ull ^ (number + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

// Upper-cased, and '_' for a byte that a DOS name may not hold.
char valid_or_underscore(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return is_dos_name_char(static_cast<unsigned char>(c)) ? c : '_';
}

}  // namespace

AliasParts alias_parts(std::string_view name) {
    // The leading run of spaces and dots goes; the last dot after it starts the extension.
    std::size_t start = 0;
    while (start < name.size() && (name[start] == ' ' || name[start] == '.')) ++start;
    std::size_t last = name.rfind('.');
    if (last == std::string_view::npos || last < start) last = name.size();
    AliasParts parts;
    for (std::size_t i = start; i < last && parts.base.size() < base_length; ++i)
        if (name[i] != ' ' && name[i] != '.') parts.base.push_back(valid_or_underscore(name[i]));
    for (std::size_t i = last + 1; i < name.size() && parts.ext.size() < 3; ++i)
        if (name[i] != ' ') parts.ext.push_back(valid_or_underscore(name[i]));
    return parts;
}

namespace {

std::size_t slot_of(std::size_t hash, std::size_t size) {
    return static_cast<std::size_t>(((hash >> 32) * size) >> 32);
}

std::size_t next_slot(std::size_t at, std::size_t size) { return at + 1 == size ? 0 : at + 1; }

}  // namespace

TailTable::TailTable(std::size_t expected) {
    // At most four slots in five taken.
    slots_.resize(std::max<std::size_t>(64, expected + expected / 4 + 1));
}

TailTable::Slot* TailTable::find(uint64_t family, uint32_t number) {
    const std::size_t size = slots_.size();
    for (std::size_t at = slot_of(hash_of(family, number), size);; at = next_slot(at, size)) {
        Slot& s = slots_[at];
        if (s.number == 0) return nullptr;
        if (s.number == number && s.family == family) return &s;
    }
}

void TailTable::insert(uint64_t family, uint32_t number) {
    if (find(family, number) != nullptr) return;
    if (5 * (used_ + 1) > 4 * slots_.size()) grow();
    const std::size_t size = slots_.size();
    std::size_t at = slot_of(hash_of(family, number), size);
    while (slots_[at].number != 0) at = next_slot(at, size);
    slots_[at] = Slot{family, number, number + 1};
    ++used_;
}

void TailTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const std::size_t size = slots_.size();
    for (const Slot& s : old) {
        if (s.number == 0) continue;
        std::size_t at = slot_of(hash_of(s.family, s.number), size);
        while (slots_[at].number != 0) at = next_slot(at, size);
        slots_[at] = s;
    }
}

uint32_t TailTable::lowest_free(uint64_t family, uint32_t from, uint32_t below) {
    // Numbers are never freed: a walk from `from` that ended at `to` proves every number
    // between them taken, so a later walk from there may start at `to`.
    Walk& known = walk_of(family);
    uint32_t number = from;
    const bool cached = known.family == family && known.from <= from && from <= known.to;
    if (cached) {
        number = known.to;
        if (number >= below) return number;  // the range is known to be full
    }
    path_.clear();
    while (Slot* s = find(family, number)) {
        path_.push_back(s);
        number = s->next;
    }
    for (Slot* s : path_) s->next = number;  // the walk is never repeated
    known = Walk{family, cached ? known.from : from, number};
    return number;
}

TailTable::Walk& TailTable::walk_of(uint64_t family) {
    return walks_[hash_of(family, 0) % walks_.size()];
}

void TailTable::block(std::string_view short_name) {
    const std::size_t dot = short_name.find('.');
    const std::string_view base = short_name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : short_name.substr(dot + 1);
    const std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos) return;
    const std::string_view digits = base.substr(tilde + 1);
    if (digits.empty() || digits.size() > longest_tail_digits || digits[0] == '0') return;
    uint32_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    insert(family_of(base.substr(0, tilde), ext), number);
}

std::string TailTable::give(const AliasParts& parts) {
    for (std::size_t digits = 1; digits <= longest_tail_digits; ++digits) {
        const std::string_view prefix =
            std::string_view(parts.base).substr(0, base_length - 1 - digits);
        const uint64_t family = family_of(prefix, parts.ext);
        const uint32_t number =
            lowest_free(family, powers_of_ten[digits - 1], powers_of_ten[digits]);
        if (number >= powers_of_ten[digits]) continue;
        insert(family, number);
        // The walk that found it goes on past it.
        if (Walk& known = walk_of(family); known.family == family && known.to == number)
            known.to = number + 1;
        std::string alias(prefix);
        alias += '~';
        alias += std::to_string(number);
        if (!parts.ext.empty()) alias += "." + parts.ext;
        return alias;
    }
    return {};
}

}  // namespace velk
