// Short names: every entry of a host directory gets one 8.3 DOS name. A host name whose
// upper-cased form is a valid 8.3 name, unique in its directory, keeps that form; every other
// name gets an alias with a ~N tail. The maker is a pure function over a directory's host
// names, so the same directory always gives the same names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace velk {

// The DOS names of `host_names` (one directory, in any order), in the same order. "." and
// ".." keep their names. An entry whose alias cannot be formed gets an empty name.
std::vector<std::string> make_short_names(const std::vector<std::string>& host_names);

inline constexpr std::size_t no_component = static_cast<std::size_t>(-1);

// The entry that a DOS path component names, by the resolution order: the host name equal to
// it, then the first in byte order equal to it ignoring case, then the one whose DOS name
// equals it ignoring case. `skip` (may be empty) marks entries that no longer count.
std::size_t find_component(std::string_view component, const std::vector<std::string>& host_names,
                           const std::vector<std::string>& dos_names,
                           const std::vector<bool>& skip = {});

}  // namespace velk
