// The same finds over the host DOS and the in-memory DOS: one directory made on the disk and
// again in memory at the same DOS path, then a table of patterns and masks whose return codes,
// names and kinds of entry must agree, so that the logic tests over the in-memory DOS hold
// for the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/memory/memory_dos.h"
#include "tests/platform/host/host_fixture.h"

namespace velk::testing {
namespace {

// What one find gives: its return code and the records' names and kind bits, sorted by name
// (the host's directory order is the filesystem's).
struct Found {
    int code = 0;
    std::vector<std::string> entries;  // "NAME hsd" with the bits that are set
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
    out << "code " << f.code << ":";
    for (const std::string& e : f.entries) out << " [" << e << "]";
    return out;
}

Found find_in(Dos& dos, const std::string& pattern, uint8_t mask) {
    Found f;
    FindRecord r;
    f.code = dos.find_first(pattern.c_str(), mask, r);
    for (int rc = f.code; rc == 0; rc = dos.find_next(r)) {
        std::string e = std::string(r.find_name) + " ";
        e += (r.find_attrib & attr_hidden) != 0 ? 'h' : '-';
        e += (r.find_attrib & attr_system) != 0 ? 's' : '-';
        e += (r.find_attrib & attr_directory) != 0 ? 'd' : '-';
        f.entries.push_back(e);
    }
    std::sort(f.entries.begin(), f.entries.end());
    return f;
}

class BothDoses : public HostDirTest {
protected:
    void SetUp() override {
        HostDirTest::SetUp();
        make_file("readme.txt", "read me");
        make_file("notes.doc", "notes");
        make_file("a");
        make_dir("sub");
        make_file("sub/inner.txt", "inner");
        make_dir("empty");

        memory.add_drive('C', 4096, 1 << 20);
        memory.add_dir("C:\\TMP");
        memory.add_dir(dos_root);
        memory.add_file(at("README.TXT"), 7);
        memory.add_file(at("NOTES.DOC"), 5);
        memory.add_file(at("A"), 0);
        memory.add_dir(at("SUB"));
        memory.add_file(at("SUB\\INNER.TXT"), 5);
        memory.add_dir(at("EMPTY"));
        memory.set_current(dos_root);
    }

    MemoryConsole memory_console;
    MemoryDos memory{memory_console};
};

struct FindCase {
    const char* pattern;  // relative to the fixture, or absolute with "@" for its DOS path
    uint8_t mask;
};

TEST_F(BothDoses, TheSameFindsGiveTheSameEntries) {
    const uint8_t files_and_dirs = attr_hidden | attr_system | attr_directory;
    const FindCase cases[] = {
        {"*.*", files_and_dirs},
        {"*.*", 0},
        {"*.*", attr_directory},
        {"*", files_and_dirs},
        {"*.TXT", files_and_dirs},
        {"*.txt", files_and_dirs},
        {"README.TXT", 0},
        {"readme.txt", 0},
        {"R?ADME.*", 0},
        {"SUB", 0},
        {"SUB", attr_directory},
        {"sub\\*.*", files_and_dirs},
        {"SUB/INNER.TXT", 0},
        {"EMPTY\\*.*", files_and_dirs},
        {"EMPTY\\*.*", 0},
        {".\\SUB\\..\\*.DOC", 0},
        {"@\\*.*", files_and_dirs},
        {"@\\SUB\\*.TXT", 0},
        {"C:*.DOC", 0},
        {"X*.*", files_and_dirs},
        {"NOSUCH\\*.*", files_and_dirs},
        {"README.TXT\\*.*", files_and_dirs},
        {"SUB\\", files_and_dirs},
        {"C:", files_and_dirs},
    };
    for (const FindCase& c : cases) {
        std::string pattern = c.pattern;
        if (pattern[0] == '@') pattern = dos_root + pattern.substr(1);
        EXPECT_EQ(find_in(memory, pattern, c.mask), find_in(dos, pattern, c.mask))
            << pattern << " mask " << int(c.mask);
    }
}

}  // namespace
}  // namespace velk::testing
