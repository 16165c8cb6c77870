// The first screen of velk in a real terminal: a fixture directory with files of set sizes,
// times and attributes, listed by name with the default colours; the whole screen is read
// back row by row, text and colours, and Esc ends the program with exit code 0 and the
// terminal's modes as they were. The stops of a start end with exit codes 1 and 2; a
// settings file in $XDG_CONFIG_HOME/velk stands in for a missing one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_times.h"
#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

using test_support::set_time;

void make_file(const fs::path& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, size), 0) << path;  // sparse: the size costs no disk
    close(fd);
}

// A directory of its own under /tmp with an 8.3 name, so that the title's DOS path is known:
// run/ (the working directory, with the settings) and listed/ (the directory shown).
struct Fixture {
    fs::path base;
    fs::path listed;
    fs::path run;
    std::string dos_base;  // C:\TMP\VFxxxxxx
    std::tm today{};

    Fixture() {
        base = make_fixture_directory("vf");
        listed = base / "listed";
        run = base / "run";
        fs::create_directory(listed);
        fs::create_directory(run);
        dos_base = fixture_dos_path(base);
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &today);
    }
    ~Fixture() {
        std::error_code ec;
        fs::permissions(listed / "ro.dat", fs::perms::owner_all, ec);
        fs::remove_all(base, ec);
    }

    void settings(const std::string& text) { std::ofstream(run / "velk9cfg.sav") << text; }

    // The entries: sizes of every width, an 8.3 alias, hidden and read-only flags, a file
    // written today and a 5 GB sparse file whose size takes the K form.
    void fill() {
        make_file(listed / "ab.txt", 1);
        make_file(listed / "big.iso", 5'000'000'000LL);
        make_file(listed / ".hidden", 10);
        make_file(listed / "long name.html", 100000);
        make_file(listed / "notes.txt", 1234);
        make_file(listed / "ro.dat", 0);
        fs::create_directory(listed / "sub");
        set_time(listed / "ab.txt", 1993, 4, 15, 9, 5);
        set_time(listed / "big.iso", 2020, 6, 1, 9, 5);
        set_time(listed / ".hidden", 1999, 12, 31, 23, 59);
        set_time(listed / "long name.html", 2001, 7, 4, 23, 59);
        set_time(listed / "notes.txt", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0,
                 15);
        set_time(listed / "ro.dat", 1993, 3, 5, 12, 0);
        fs::permissions(listed / "ro.dat",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        set_time(listed / "sub", 1993, 1, 15, 12, 0);
        set_time(base, 1992, 11, 20, 8, 0);  // the date of ".."
    }

    TmuxSession::Options velk(std::vector<std::string> args) const {
        TmuxSession::Options o;
        o.program = built_program("velk");
        o.args = std::move(args);
        o.directory = run.string();
        return o;
    }
};

std::string hex_runs(std::initializer_list<std::pair<const char*, int>> runs) {
    std::string out;
    for (const auto& [hex, count] : runs)
        for (int i = 0; i < count; ++i) out += hex;
    return out;
}

std::string pad(const std::string& text) {
    return text + std::string(text.size() < 80 ? 80 - text.size() : 0, ' ');
}

std::string centred(const std::string& text) {
    return pad(std::string((80 - text.size()) / 2, ' ') + text);
}

// Compares a captured row with the expected code page 437 text and attributes. A blank cell
// shows only its background, so there only the background is compared.
void expect_row(const Screen& screen, int row, const std::string& text, const std::string& attrs) {
    ASSERT_EQ(text.size(), 80u) << "expected text of row " << row;
    ASSERT_EQ(attrs.size(), 160u) << "expected attributes of row " << row;
    EXPECT_EQ(screen.row_cp437(row), text) << "row " << row << "\n" << screen.dump();
    const auto& cells = screen.cells[static_cast<std::size_t>(row)];
    std::string got;
    std::string want;
    for (std::size_t col = 0; col < 80; ++col) {
        const ScreenCell& cell = cells[col];
        const int expected = std::stoi(attrs.substr(col * 2, 2), nullptr, 16);
        char buffer[16];
        if (cell.glyph == " ") {
            // capture-pane gives no colour for the blanks that end a row: they stand as the
            // terminal was cleared, in black.
            std::snprintf(buffer, sizeof buffer, "%d.", cell.bg < 0 ? 0 : cell.bg);
            got += buffer;
            std::snprintf(buffer, sizeof buffer, "%d.", (expected >> 4) & 7);
            want += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "%02X",
                          (cell.blink ? 0x80 : 0) | ((cell.bg & 7) << 4) | (cell.fg & 15));
            got += (cell.fg < 0 || cell.bg < 0) ? std::string("--") : std::string(buffer);
            std::snprintf(buffer, sizeof buffer, "%02X", expected);
            want += buffer;
        }
    }
    EXPECT_EQ(got, want) << "colours of row " << row << " (blank cells: background only)";
}

TEST(FirstScreenEndToEnd, NameSortedListingInTheDefaultColoursAndEscEnds) {
    Fixture f;
    f.fill();
    f.settings("7 14 15 3 1 1 1 112\r\n");
    TmuxSession s(f.velk({f.listed.string() + "/"}));
    ASSERT_TRUE(s.wait_for_text("free.")) << s.last().dump();
    const Screen screen = s.capture();

    char today_text[40];
    std::snprintf(today_text, sizeof today_text, "%02d-%02d-%02d", f.today.tm_mon + 1,
                  f.today.tm_mday, f.today.tm_year % 100);
    const std::string title = "VELK 9.1 " + f.dos_base + "\\LISTED\\*.*";
    expect_row(screen, 0, pad(title + " F1: help DOS           "),
               hex_runs({{"0F", static_cast<int>(title.size())},
                         {"0E", 24},
                         {"0F", 80 - 24 - static_cast<int>(title.size())}}));
    expect_row(screen, 1, std::string(39, '\xCD') + '\xD1' + std::string(40, '\xCD'),
               hex_runs({{"0F", 80}}));

    struct Line {
        std::string text;
        const char* attr;
    };
    const std::vector<Line> lines = {
        {"..            ...dir... 08:00a 11-20-92", "07"},
        {"SUB           ...dir... 12:00p 01-15-93", "07"},
        {"AB       TXT          1 09:05a 04-15-93", "07"},
        {"BIG      ISO   4882813K 09:05a 06-01-20", "07"},
        {"HIDDEN~1    *        10 11:59p 12-31-99", "07"},
        {"LONGNA~1 HTM     100000 11:59p 07-04-01", "07"},
        {std::string("NOTES    TXT       1234 00:15a ") + today_text, "0E"},
        {"RO       DAT+         0 12:00p 03-05-93", "07"},
    };
    for (int row = 2; row <= 20; ++row) {
        const std::size_t k = static_cast<std::size_t>(row - 2);
        std::string left(39, ' ');
        const char* attr = "07";
        if (k < lines.size()) {
            ASSERT_EQ(lines[k].text.size(), 39u) << k;
            left = lines[k].text;
            attr = lines[k].attr;
        }
        expect_row(screen, row, left + '\xB3' + std::string(40, ' '),
                   hex_runs({{attr, 39}, {"0F", 1}, {"07", 40}}));
    }

    expect_row(screen, 21,
               centred("6 file(s): 5000,101,245 bytes (1 new: 1,234 bytes)  2 directories"),
               hex_runs({{"0F", 80}}));
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(f.listed.c_str(), &vfs), 0);
    const unsigned long cluster = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    if (cluster == 4096) {
        // Slack of the files 4095, 3584, 4086, 2400, 2862 and 0, and a cluster for each of
        // ".." and SUB.
        expect_row(screen, 22,
                   centred("Space used: 5000,126,464 bytes [25,219 bytes dead]  Efficiency 99%"),
                   hex_runs({{"0F", 80}}));
        // The free space changes while the test runs: its form and place are checked.
        const std::string line3 = screen.row_cp437(23);
        const std::string start = "Minimum file space: 4,096 bytes     ";
        const std::size_t at = line3.find(start);
        ASSERT_NE(at, std::string::npos) << screen.dump();
        const std::size_t end = line3.find_last_not_of(' ');
        const std::string text = line3.substr(at, end + 1 - at);
        EXPECT_EQ(at, (80 - text.size()) / 2) << text;
        const bool megabytes =
            text.size() == start.size() + 20 && text.compare(text.size() - 9, 9, " Mb free.") == 0;
        const bool bytes = text.compare(text.size() - 12, 12, " bytes free.") == 0;
        EXPECT_TRUE(megabytes || bytes) << text;
    } else {
        std::printf("the listed filesystem has %lu-byte blocks: space line not compared\n",
                    cluster);
        EXPECT_TRUE(screen.row_cp437(22).find("Space used: ") != std::string::npos);
    }
    expect_row(screen, 24, std::string(80, ' '), hex_runs({{"07", 80}}));

    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(s.modes_after(), s.modes_before());
    // The shutdown blanks the last row of the layout and leaves the rest of the screen.
    const Screen after = s.capture();
    EXPECT_EQ(after.row_cp437(2), screen.row_cp437(2));
    EXPECT_EQ(after.row_cp437(21), screen.row_cp437(21));
}

// With no settings file in the working directory, the one in $XDG_CONFIG_HOME/velk is read:
// its sort by size orders the screen.
TEST(FirstScreenEndToEnd, SettingsFileFromXdgConfigHome) {
    Fixture f;
    f.fill();
    fs::create_directories(f.base / "config" / "velk");
    std::ofstream(f.base / "config" / "velk" / "velk9cfg.sav") << "7 14 15 3 1 2 1 112\n";
    TmuxSession::Options o = f.velk({f.listed.string() + "/"});
    o.env = {{"XDG_CONFIG_HOME", (f.base / "config").string()}};
    TmuxSession s(std::move(o));
    ASSERT_TRUE(s.wait_for_text("free.")) << s.last().dump();
    const Screen screen = s.capture();
    const std::vector<std::string> by_size = {"..          ", "SUB         ", "RO       DAT",
                                              "AB       TXT", "HIDDEN~1    ", "NOTES    TXT",
                                              "LONGNA~1 HTM", "BIG      ISO"};
    for (std::size_t k = 0; k < by_size.size(); ++k)
        EXPECT_EQ(screen.row_cp437(static_cast<int>(k) + 2).substr(0, 12), by_size[k])
            << screen.dump();
    s.press("Escape");
    const auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);
}

// Nothing to list ends with exit code 1, a command line with too many parameters with 2.
TEST(FirstScreenEndToEnd, StopsOfTheStartEndWithTheirExitCodes) {
    Fixture f;
    f.fill();
    {
        // A name that matches nothing: the message below the command line, no screen drawn.
        TmuxSession s(f.velk({(f.listed / "nosuch").string()}));
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << s.capture().dump();
        EXPECT_EQ(status->code, 1);
        EXPECT_TRUE(s.capture().contains("No files found.")) << s.capture().dump();
        EXPECT_EQ(s.modes_after(), s.modes_before());
    }
    {
        // A wildcard that matches nothing: the scan blanks the screen and says so.
        TmuxSession s(f.velk({(f.listed / "*.xyz").string()}));
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << s.capture().dump();
        EXPECT_EQ(status->code, 1);
        EXPECT_TRUE(s.capture().contains("No files found.")) << s.capture().dump();
        EXPECT_EQ(s.modes_after(), s.modes_before());
    }
    {
        TmuxSession s(f.velk({"a", "b"}));
        const auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << s.capture().dump();
        EXPECT_EQ(status->code, 2);
        const Screen screen = s.capture();
        EXPECT_TRUE(screen.contains("Too many command line parameters.")) << screen.dump();
        EXPECT_TRUE(screen.contains("Usage: velk [drive:][\\path\\][file[.ext]]")) << screen.dump();
        EXPECT_EQ(s.modes_after(), s.modes_before());
    }
}

}  // namespace
}  // namespace velk::test
