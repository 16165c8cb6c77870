// The values of the control modes that more than one subsystem reads: the sort in force
// (sort_mode: a sort forwards, the same plus sort_reversed reversed, or none) and the size
// column shown (size_mode).
#pragma once

#include <cstdint>

namespace velk {

inline constexpr int16_t sort_mode_name = 1;
inline constexpr int16_t sort_mode_size = 2;
inline constexpr int16_t sort_mode_ext = 3;
inline constexpr int16_t sort_mode_age = 4;
inline constexpr int16_t sort_mode_attrib = 5;
inline constexpr int16_t sort_mode_efficiency = 6;
inline constexpr int16_t sort_mode_none = 9;  // the scan's order
// Added to a sort's mode for the same sort reversed (11 to 16).
inline constexpr int16_t sort_reversed = 10;

inline constexpr int16_t size_mode_dos = 0;    // the DOS size
inline constexpr int16_t size_mode_waste = 1;  // the slack
inline constexpr int16_t size_mode_total = 2;  // the space taken in whole clusters
inline constexpr int16_t size_mode_all = 4;    // size, slack and efficiency together

}  // namespace velk
