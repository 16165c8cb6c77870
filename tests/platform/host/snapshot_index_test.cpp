// The snapshot's look-up by index against a walk over every entry that applies the same
// order (the name given during the run, the exact host name, the host name ignoring case,
// first in byte order), on a table of names and the components typed against them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host_internal.h"

namespace velk {
namespace {

// The plain walk: what the index must find.
std::size_t linear_find(const HostSnapshot& snap, std::string_view component,
                        const std::vector<bool>& gone) {
    for (std::size_t e = snap.dots; e < snap.size(); ++e)
        if (equal_ignoring_case(snap.dos_name(e), component)) return gone[e] ? no_component : e;
    for (std::size_t e = snap.dots; e < snap.size(); ++e)
        if (!gone[e] && snap.host_name(e) == component) return e;
    std::size_t best = no_component;
    for (std::size_t e = snap.dots; e < snap.size(); ++e)
        if (!gone[e] && equal_ignoring_case(snap.host_name(e), component) &&
            (best == no_component || snap.host_name(e) < snap.host_name(best)))
            best = e;
    return best;
}

TEST(SnapshotIndex, FindsWhatTheWalkFinds) {
    DirectoryNames names;
    const std::vector<std::string> hosts = {"Notes.TXT", "notes.txt", "NOTES.txt", "My Long Name",
                                            "other",     "MYLONG~1",  "readme",    "README",
                                            "x.c",       "X.C~",      "longname",  "LONGNA~1"};
    HostSnapshot snap;
    snap.names = &names;
    snap.dots = 2;
    snap.dot_props.resize(2);
    names.name_all(hosts, snap.ids);
    snap.flags.assign(hosts.size(), 0);
    snap.build_index();
    std::vector<bool> gone(snap.size(), false);

    const std::vector<std::string> typed = {
        "notes.txt", "NOTES.TXT", "Notes.txt", "notes~1.txt", "NOTES~3.TXT", "MYLONG~1", "mylong~2",
        "MyLong~1",  "OTHER",     "other",     "readme",      "README",      "ReadMe",   "README~1",
        "x.c",       "X.C",       "X.C~",      "LONGNA~1",    "longna~2",    "longname", "missing",
        "",          "..",        "MYLONG~3"};
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& t : typed)
            EXPECT_EQ(snap.find(t), linear_find(snap, t, gone)) << t << " pass " << pass;
        // Entries deleted through the snapshot no longer count.
        for (std::size_t e : {snap.dots + 1, snap.dots + 3, snap.dots + 7}) {
            snap.set(e, HostSnapshot::gone, true);
            gone[e] = true;
        }
    }
}

}  // namespace
}  // namespace velk
