// The sort keys as ranks. Each record's key is built once per sort, the records are ordered
// by it, and equal keys share a rank, so the exchange procedure compares small integers in
// place of texts and gives exactly the order that comparing the keys themselves would give.
#pragma once

#include <cstdint>

#include "state/program.h"

namespace velk {

enum class SortKey { name, size, ext, age, attrib, efficiency };

// Writes into rank[0] .. rank[count - 1] the rank of each record's key among records 0 to
// count - 1: 0 for the lowest key, one more for each higher key, equal ranks for equal keys.
// Returns the highest rank given (0 for an empty table).
int rank_entries(const Program& p, SortKey key, int count, uint16_t* rank);

}  // namespace velk
