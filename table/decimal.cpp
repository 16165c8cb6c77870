// Right-aligned decimal numbers for the table's size texts and keys.
#include "table/decimal.h"

#include <cstring>

namespace velk {

std::size_t put_decimal(char* out, std::size_t capacity, uint64_t value, std::size_t width) {
    // The largest 64-bit value has 20 digits, so this never overflows.
    char digits[20];
    std::size_t count = 0;
    // Testing after the body gives 0 its one digit; 407 is stored as 7, 0, 4.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const std::size_t length = count > width ? count : width;
    if (capacity == 0) return length;
    char text[48];
    std::size_t at = 0;
    // For 407 in width 6, three blanks precede the digits.
    for (; at + count < length && at < sizeof text; ++at) text[at] = ' ';
    while (count > 0 && at < sizeof text) text[at++] = digits[--count];
    // Capacity is at least 1 here, so the subtraction cannot wrap.
    const std::size_t kept = at < capacity - 1 ? at : capacity - 1;
    std::memcpy(out, text, kept);
    out[kept] = '\0';
    return length;
}

}  // namespace velk
