// Feeds arbitrary bytes to the settings parser, cut and uncut: it must never read past the
// text nor set more than the eight settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "control/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (bool cut : {false, true}) {
        velk::ControlState c;
        const int read = velk::parse_settings(c, reinterpret_cast<const char*>(data), size, cut);
        if (read < 0 || read > 8) std::abort();
    }
    return 0;
}
