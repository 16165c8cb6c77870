// Feeds arbitrary text to the drive definition parser. It must never crash; every definition
// it gives has a letter A to Z other than C, at most one per letter; a definition without a
// fault has a file and a partition 0 to 4; and parsing the same text twice gives the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/drive_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<velk::DriveDefinition> table = velk::parse_drive_config(text);
    bool seen[26] = {};
    for (const velk::DriveDefinition& d : table) {
        if (d.letter < 'A' || d.letter > 'Z' || d.letter == velk::host_drive_letter) std::abort();
        if (seen[d.letter - 'A']) std::abort();
        seen[d.letter - 'A'] = true;
        if (d.fault.empty() && (d.file.empty() || d.partition > 4)) std::abort();
    }
    const std::vector<velk::DriveDefinition> again = velk::parse_drive_config(text);
    if (again.size() != table.size()) std::abort();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (again[i].letter != table[i].letter || again[i].file != table[i].file ||
            again[i].offset != table[i].offset || again[i].partition != table[i].partition)
            std::abort();
    std::vector<velk::DriveDefinition> merged = table;
    velk::merge_drive_definitions(merged, table);
    if (merged.size() != table.size()) std::abort();
    return 0;
}
