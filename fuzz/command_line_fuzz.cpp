// Feeds arbitrary arguments to the making of file_spec: whatever the argument, the file pattern
// stays within its buffer and is terminated, and one that fits keeps the argument as typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    char file_spec[velk::path_max];
    std::memset(file_spec, 'x', sizeof file_spec);
    const bool fits = velk::file_spec_from_argument(file_spec, argument.c_str());
    if (std::memchr(file_spec, '\0', sizeof file_spec) == nullptr) std::abort();
    const std::size_t typed = std::strlen(argument.c_str());
    if (fits && std::strncmp(file_spec, argument.c_str(), typed) != 0) std::abort();
    if (!fits && file_spec[0] != '\0') std::abort();
    velk::drive_of_spec(file_spec);
    if (velk::append_to_file_spec(file_spec, "\\*.*") && std::strlen(file_spec) >= velk::path_max)
        std::abort();
    return 0;
}
