// The drive letters that the mtools configuration files define: the `drive X:` sections with
// their `file=`, `partition=` and `offset=` variables, read in mtools' order (a letter
// defined in a later file replaces its earlier definitions; within one file its first
// definition counts). Every other variable, flag and section is ignored, and so is C:, which
// is always the host. Pure parsing over text, so every rule can be tested without a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

// The host drive's letter; no configuration file can define it.
inline constexpr char host_drive_letter = 'C';

struct DriveDefinition {
    char letter = 0;         // upper case, A to Z
    std::string file;        // as written, '~' not yet replaced; empty when missing
    unsigned partition = 0;  // 1 to 4; 0 for a superfloppy image
    uint64_t offset = 0;     // bytes before the file system (or the MBR)
    std::string fault;       // why the definition cannot be used ("" when it can)
};

// The definitions of one file's text, first definition of each letter only, in the order
// they appear.
std::vector<DriveDefinition> parse_drive_config(std::string_view text);

// Adds a later file's definitions: each letter it defines replaces the earlier one.
void merge_drive_definitions(std::vector<DriveDefinition>& table,
                             const std::vector<DriveDefinition>& later);

// The path of the drive's file with a leading '~' (alone or before '/') made `home`.
std::string expand_home(std::string_view path, std::string_view home);

// The definition of `letter` (any case) in `table`, or nullptr.
const DriveDefinition* find_drive_definition(const std::vector<DriveDefinition>& table,
                                             char letter);

}  // namespace velk
