// The short-name maker over a fresh directory, and the component lookup over a directory's
// names.
#include "platform/host/short_names.h"

#include "platform/host/directory_names.h"

namespace velk {

// Names a directory through a DirectoryNames that lives for one call, so no earlier names
// influence the result, and finds components by plain passes over parallel lists. Position i means
// the same entry in the host names, the DOS names and a non-empty `skip`.
std::vector<std::string> make_short_names(const std::vector<std::string>& host_names) {
    DirectoryNames given;
    std::vector<DirectoryNames::Id> ids;
    given.name_all(host_names, ids);
    std::vector<std::string> result(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        // The dots bypass their ids, whatever name_all gave them.
        if (host_names[i] == "." || host_names[i] == "..")
            result[i] = host_names[i];
        else if (ids[i] != DirectoryNames::none)
            result[i] = given.dos(ids[i]);
    }
    return result;
}

std::size_t find_component(std::string_view component, const std::vector<std::string>& host_names,
                           const std::vector<std::string>& dos_names,
                           const std::vector<bool>& skip) {
    auto counts = [&](std::size_t i) { return skip.empty() || !skip[i]; };
    for (std::size_t i = 0; i < host_names.size(); ++i)
        if (counts(i) && host_names[i] == component) return i;
    std::size_t best = no_component;
    for (std::size_t i = 0; i < host_names.size(); ++i)
        if (counts(i) && equal_ignoring_case(host_names[i], component) &&
            (best == no_component || host_names[i] < host_names[best]))
            best = i;
    if (best != no_component) return best;
    // An empty DOS name marks an entry without an alias and must not match an empty component.
    for (std::size_t i = 0; i < dos_names.size(); ++i)
        if (counts(i) && !dos_names[i].empty() && equal_ignoring_case(dos_names[i], component))
            return i;
    return no_component;
}

}  // namespace velk
