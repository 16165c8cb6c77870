// The six sorts of the file table and the sort that follows every scan.
//
// Every sort gives exactly the order of the exchange procedure: for each position i from the
// first, every later position j in turn, and the records at i and j exchanged when the key at
// j comes before the key at i in the sort's direction; equal keys are never exchanged, so
// the tie order is the procedure's own and not a stable one. The keys are ranked once
// (sort_keys.cpp) and the procedure runs over packed rank-and-index cells; the records are
// then moved once to their places, each record whole, with one scratch record.
#include "table/sort.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "table/sort_keys.h"

namespace velk {
namespace {

// A cell holds a record's rank above its original index.
inline constexpr uint32_t index_bits = 10;
inline constexpr uint32_t index_mask = (1u << index_bits) - 1;
static_assert(table_capacity <= (1 << index_bits));

// The exchange procedure over the cells, comparing ranks only: a cell moves ahead of the
// current one only when its rank is strictly lower. The exchange is made with a mask rather
// than a branch, which on a table in scan order would be mispredicted at random.
void run_exchange(uint32_t* cell, int count) {
    for (int i = 0; i + 1 < count; ++i) {
        uint32_t current = cell[i];
        uint32_t floor = current & ~index_mask;  // the rank of the current cell, index cleared
        for (int j = i + 1; j < count; ++j) {
            uint32_t other = cell[j];
            uint32_t other_floor = other & ~index_mask;
            uint32_t take = 0u - static_cast<uint32_t>(other_floor < floor);  // all ones
            floor = std::min(floor, other_floor);
            uint32_t swapped = (other ^ current) & take;
            cell[j] = other ^ swapped;
            current ^= swapped;
        }
        cell[i] = current;
    }
}

// Moves record source[k] to position k for every k, following each cycle of the
// permutation with one scratch record.
void place_records(TableState& table, uint16_t* source, int count) {
    for (int start = 0; start < count; ++start) {
        if (source[start] == start) continue;
        FileEntry scratch = table.entries[start];
        int k = start;
        for (;;) {
            int from = source[k];
            source[k] = static_cast<uint16_t>(k);
            if (from == start) {
                table.entries[k] = scratch;
                break;
            }
            table.entries[k] = table.entries[from];
            k = from;
        }
    }
}

// Orders the table by one key. `descending` puts the highest key first.
void sort_table(Program& p, SortKey key, bool descending) {
    int count = std::clamp<int>(p.table.entry_count, 0, table_capacity);
    if (count < 2) return;
    std::array<uint16_t, table_capacity> rank;
    int highest = rank_entries(p, key, count, rank.data());
    if (highest == 0) return;  // all keys equal: nothing is ever exchanged

    std::array<uint32_t, table_capacity> cell;
    for (int k = 0; k < count; ++k) {
        uint32_t r = descending ? static_cast<uint32_t>(highest - rank[k]) : rank[k];
        cell[k] = r << index_bits | static_cast<uint32_t>(k);
    }
    run_exchange(cell.data(), count);

    std::array<uint16_t, table_capacity> source;
    for (int k = 0; k < count; ++k) source[k] = static_cast<uint16_t>(cell[k] & index_mask);
    place_records(p.table, source.data(), count);
}

// Ends active-file mode, then sorts when sort_mode is this sort's forward or reversed value.
// Name, size and extension run from low to high unreversed; age, attribute and efficiency
// from high to low.
void sort_by(Program& p, SortKey key, int forward_mode, bool forward_descending) {
    p.control.active_mode = 0;
    p.control.active_index = 0;
    if (p.control.sort_mode == forward_mode)
        sort_table(p, key, forward_descending);
    else if (p.control.sort_mode == forward_mode + sort_reversed)
        sort_table(p, key, !forward_descending);
}

}  // namespace

void sort_by_name(Program& p) { sort_by(p, SortKey::name, sort_mode_name, false); }
void sort_by_size(Program& p) { sort_by(p, SortKey::size, sort_mode_size, false); }
void sort_by_ext(Program& p) { sort_by(p, SortKey::ext, sort_mode_ext, false); }
void sort_by_age(Program& p) { sort_by(p, SortKey::age, sort_mode_age, true); }
void sort_by_attrib(Program& p) { sort_by(p, SortKey::attrib, sort_mode_attrib, true); }
void sort_by_efficiency(Program& p) { sort_by(p, SortKey::efficiency, sort_mode_efficiency, true); }

bool apply_sort(Program& p) {
    const int mode = p.control.sort_mode;
    switch (mode >= sort_reversed ? mode - sort_reversed : mode) {
        case sort_mode_name: sort_by_name(p); return true;
        case sort_mode_size: sort_by_size(p); return true;
        case sort_mode_ext: sort_by_ext(p); return true;
        case sort_mode_age: sort_by_age(p); return true;
        case sort_mode_attrib: sort_by_attrib(p); return true;
        case sort_mode_efficiency: sort_by_efficiency(p); return true;
        default: return false;
    }
}

}  // namespace velk
