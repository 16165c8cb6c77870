// Feeds arbitrary directories of host names to the short-name maker. Every entry must get
// one valid DOS name, unique in the directory ignoring case, the same whatever the order the
// host gives the names in, the same as the plain procedure that tries tails one by one gives,
// and the same when worked out for that entry alone; the lookup of that name must lead back
// to the entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host/directory_names.h"
#include "platform/host/short_names.h"
#include "tests/platform/host/short_names_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Names are separated by '/' or NUL, the two bytes a host name cannot hold; a directory
    // holds each name once.
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::string current;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '/' || data[i] == '\0') {
            if (!current.empty() && current != "." && current != ".." &&
                seen.insert(current).second)
                names.push_back(current);
            current.clear();
            if (names.size() == 200) break;
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    const std::vector<std::string> dos = velk::make_short_names(names);
    if (dos.size() != names.size()) std::abort();
    if (dos != velk::reference::make_short_names(names)) std::abort();
    if (!names.empty()) {
        velk::DirectoryNames alone;
        const std::size_t k = size % names.size();
        if (alone.name_one(names, names[k]) != dos[k]) std::abort();
    }

    std::set<std::string> upper;
    std::map<std::string, std::string> given;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!velk::is_valid_short_name(dos[i])) std::abort();
        if (!upper.insert(velk::upper_ascii(dos[i])).second) std::abort();
        // No alias equals another host name, ignoring case.
        for (std::size_t k = 0; k < names.size(); ++k)
            if (k != i && velk::equal_ignoring_case(dos[i], names[k])) std::abort();
        if (velk::find_component(dos[i], names, dos) != i) std::abort();
        given[names[i]] = dos[i];
    }

    std::vector<std::string> reordered = names;
    std::reverse(reordered.begin(), reordered.end());
    if (reordered.size() > 2) std::swap(reordered[0], reordered[reordered.size() / 2]);
    const std::vector<std::string> again = velk::make_short_names(reordered);
    for (std::size_t i = 0; i < reordered.size(); ++i)
        if (again[i] != given[reordered[i]]) std::abort();
    return 0;
}
