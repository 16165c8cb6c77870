// Program-wide state of the listing writer.
#pragma once

#include <cstdint>

namespace velk {

struct ListingState {
    char listing_name[64] = {};
    int16_t print_to_printer = 0;
};

}  // namespace velk
