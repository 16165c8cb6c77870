// Decimal numbers written straight into the fixed text fields of the table, giving exactly
// the text of printf's "%*llu" and "%02d" without its cost: the scan formats six figures
// for every entry it reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velk {

// Writes `value` in decimal, right-aligned with blanks in `width` characters (a value with
// more digits takes more), and a terminator; cut to `capacity` as snprintf cuts. Returns
// the length of the whole text.
std::size_t put_decimal(char* out, std::size_t capacity, uint64_t value, std::size_t width);

// The two digits of a value from 0 to 99, with a leading zero, no terminator.
inline void put_two_digits(char* out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace velk
