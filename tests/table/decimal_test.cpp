// The table's own decimal writer against printf's "%*llu" and "%02d", which it stands in
// for: the same text for every width and value, edges of each digit count included, and the
// same cut when the field is too small.
#include "table/decimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace velk {
namespace {

// The buffer has one byte more than the capacity passed on, and the text is read back up to its
// NUL. With capacity 10 and width 20, the value 4095 comes back as nine blanks, its digits cut
// off.
std::string by_printf(uint64_t value, int width, std::size_t capacity) {
    std::vector<char> out(capacity + 1, '#');
    std::snprintf(out.data(), capacity, "%*llu", width, static_cast<unsigned long long>(value));
    return std::string(out.data());
}

// Hands the returned length out separately, because a cut text no longer shows how long the whole
// one was.
std::string by_decimal(uint64_t value, int width, std::size_t capacity, std::size_t& length) {
    std::vector<char> out(capacity + 1, '#');
    length = put_decimal(out.data(), capacity, value, static_cast<std::size_t>(width));
    return std::string(out.data());
}

TEST(Decimal, SameTextAsPrintfForEveryDigitCount) {
    std::vector<uint64_t> values = {0,
                                    1,
                                    9,
                                    10,
                                    99,
                                    100,
                                    4095,
                                    4096,
                                    99'999'999,
                                    100'000'000,
                                    999'999'999,
                                    1'000'000'000,
                                    18'446'744'073'709'551'615ULL};
    // Adds both sides of each step in digit count, from 0 and 1 up to 10^18 - 1 and 10^18. The
    // last multiplication gives 10^19, which still fits in 64 bits and ends the loop.
    for (uint64_t p = 1; p < 10'000'000'000'000'000'000ULL; p *= 10) {
        values.push_back(p - 1);
        values.push_back(p);
    }
    std::mt19937_64 rng(8);
    // The shift by 0 to 63 bits mixes short and long numbers; unshifted, nearly all would have 19
    // or 20 digits.
    for (int k = 0; k < 2000; ++k) values.push_back(rng() >> (rng() % 64));
    for (uint64_t value : values) {
        for (int width : {0, 1, 2, 8, 9, 20, 24}) {
            for (std::size_t capacity : {10u, 32u}) {
                std::size_t length = 0;
                const std::string got = by_decimal(value, width, capacity, length);
                EXPECT_EQ(got, by_printf(value, width, capacity))
                    << value << " width " << width << " capacity " << capacity;
                // With size 0 snprintf writes nothing and returns the uncut length, so put_decimal
                // must report 20 for width 20 even when the capacity is 10.
                const int full = std::snprintf(nullptr, 0, "%*llu", width,
                                               static_cast<unsigned long long>(value));
                EXPECT_EQ(length, static_cast<std::size_t>(full)) << value;
            }
        }
    }
}

TEST(Decimal, TwoDigitsWithALeadingZero) {
    for (unsigned value = 0; value < 100; ++value) {
        char got[3] = {};
        put_two_digits(got, value);
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02u", value);
        EXPECT_STREQ(got, expected);
    }
}

}  // namespace
}  // namespace velk
