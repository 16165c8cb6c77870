// The tails in use while aliases are given: every taken name of the shape PREFIX~N[.EXT] is a
// number N in the family of its prefix and extension, and the lowest free number from a
// start is found by jumping over the taken ones, so giving n aliases costs n steps however the
// names collide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

// A name's parts for its alias: upper-cased, spaces, leading dots and every dot but the last
// dropped, invalid bytes as '_'; the base stands before the last dot (only its first 8
// characters can reach an alias), the extension is the first three characters after it.
struct AliasParts {
    std::string base;
    std::string ext;
};
AliasParts alias_parts(std::string_view name);

class TailTable {
public:
    explicit TailTable(std::size_t expected = 0);
    // Marks a valid short name as taken (only one shaped like an alias can meet a candidate).
    void block(std::string_view short_name);
    // The alias with the lowest free tail for `parts`, marked taken; empty when every tail up
    // to ~9999999 is taken.
    std::string give(const AliasParts& parts);

private:
    struct Slot {
        uint64_t family = 0;
        uint32_t number = 0;  // 0: empty (tails start at 1)
        uint32_t next = 0;    // a number at or before the next free one of the family
    };
    Slot* find(uint64_t family, uint32_t number);
    void insert(uint64_t family, uint32_t number);
    // The lowest free number from `from`; any number at or past `below` once the numbers up
    // to there are known to be taken.
    uint32_t lowest_free(uint64_t family, uint32_t from, uint32_t below);
    void grow();

    // The last walk in each of a few families: where it started and the free number it found.
    struct Walk {
        uint64_t family = ~uint64_t{0};
        uint32_t from = 0;
        uint32_t to = 0;
    };
    std::array<Walk, 64> walks_{};
    Walk& walk_of(uint64_t family);
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::vector<Slot*> path_;
};

}  // namespace velk
