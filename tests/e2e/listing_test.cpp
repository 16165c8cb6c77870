// The p and u keys in a real terminal: the listing typed to a name holds exactly the expected
// bytes, prn hands the pages (with their page breaks) to the lpr found on PATH, and velkuser.bat
// finds velkuser.fil, which is gone once the batch file has ended and the screen is whole again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_times.h"
#include "support/fixture_directory.h"
#include "support/tmux_harness.h"

namespace velk::testing {
namespace {

namespace fs = std::filesystem;
using velk::test::same_cells;
using velk::test::Screen;
using velk::test::TmuxSession;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_bytes(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using test_support::set_time;

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Waits until `path` exists and has stopped growing.
bool wait_for_file(const fs::path& path) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path, ec)) {
            const auto size = fs::file_size(path, ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ec && fs::file_size(path, ec) == size) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A listed directory D inside a fresh one whose date is fixed (it is the entry ".."), holding
// README.TXT, the subdirectory UTIL and a settings file that sorts by name, all dated 1993.
class ListingKeys : public ::testing::Test {
protected:
    ListingKeys() {
        top = velk::test::make_fixture_directory("vl");
        dir = top / "d";
        fs::create_directories(dir / "util");
        write_bytes(dir / "readme.txt", std::string(1234, 'r'));
        write_bytes(dir / "velk9cfg.sav", settings);
    }
    ~ListingKeys() override {
        std::error_code ignored;
        fs::remove_all(top, ignored);
    }

    // Dates every entry, then starts velk in D. Extra variables go to its environment; with
    // `input`, its standard input is that file instead of the terminal.
    void start(std::vector<std::pair<std::string, std::string>> env = {},
               const fs::path& input = {}) {
        set_time(dir / "readme.txt", 1993, 1, 15, 9, 30);
        set_time(dir / "velk9cfg.sav", 1993, 1, 15, 12, 0);
        if (fs::exists(dir / "velkuser.bat")) set_time(dir / "velkuser.bat", 1993, 1, 15, 12, 0);
        for (int i = 1; i <= numbered; ++i)
            set_time(dir / (numbered_name(i) + ".dat"), 1992, 12, 31, 19, 45);
        set_time(dir / "util", 1993, 3, 2, 14, 5);
        set_time(dir, 1993, 1, 20, 8, 0);
        set_time(top, 1993, 1, 1, 0, 15);
        today_before = today_text();
        TmuxSession::Options options;
        options.program = velk::test::built_program("velk");
        if (!input.empty()) {
            options.args = {"-c", "exec \"$0\" < \"$1\"", options.program, input.string()};
            options.program = "/bin/sh";
        }
        options.directory = dir.string();
        options.env = std::move(env);
        session = std::make_unique<TmuxSession>(std::move(options));
        ASSERT_TRUE(session->wait_for_text("Minimum file space")) << session->last().dump();
        first_screen = session->last();
        // The summary as the program worked it out, free space included.
        for (int row = 21; row <= 23; ++row)
            summary += "      " + trimmed(first_screen.row_text(row)) + "\r\n";
    }

    void quit() {
        session->press("Escape");
        const auto status = session->wait_for_exit();
        ASSERT_TRUE(status.has_value()) << session->last().dump();
        EXPECT_EQ(status->code, 0);
    }

    // The date line's date for today in date style 3.
    static std::string today_text() {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char text[40];  // room for any int, so the compiler sees no cut
        std::snprintf(text, sizeof text, "%02d-%02d-%02d", tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_year % 100);
        return text;
    }

    // One file's listing line as the scan and the writer make it, with CR LF.
    std::string file_line(const char* name, const char* ext, unsigned long long size,
                          const char* time, const char* date) const {
        const unsigned long long rest = size % cluster();
        const unsigned long long slack = rest == 0 ? 0 : cluster() - rest;
        double eff = size == 0 ? 0.0 : slack == 0 ? 100.0 : 100.0 * size / (size + slack);
        if (slack != 0 && eff > 99.9) eff = 99.9;
        char sizes[3][16];
        std::snprintf(sizes[0], sizeof sizes[0], "%8llu", size);
        std::snprintf(sizes[1], sizeof sizes[1], "%8llu", size + slack);
        std::snprintf(sizes[2], sizeof sizes[2], "%8llu", slack);
        char line[128];
        std::snprintf(line, sizeof line, "    %-8s %-3s%c  %9s %9s %9s  %-5.1f  %6s   %8s\r\n",
                      name, ext, ' ', sizes[0], sizes[1], sizes[2],
                      static_cast<double>(static_cast<float>(eff)), time, date);
        return line;
    }

    std::string dir_line(const char* name, const char* time, const char* date) const {
        char line[128];
        const std::string c = std::to_string(cluster());
        std::snprintf(line, sizeof line, "    %-8s %-3s%c  %9s %9s %9s  %-5.1f  %6s   %8s\r\n",
                      name, "", ' ', "...dir...", c.c_str(), c.c_str(), 0.0, time, date);
        return line;
    }

    unsigned long long cluster() const {
        struct statvfs fs_info {};
        if (statvfs(dir.c_str(), &fs_info) != 0) return 0;
        return fs_info.f_frsize;
    }

    std::string header(const std::string& today) const {
        return "    VELK 9.1 Listing of C:\\TMP\\" + upper(top.filename().string()) +
               "\\D\\*.*\r\n"
               "    File type flags:  + read only   * hidden   $ system\r\n"
               "    Printout created on " +
               today +
               "\r\n"
               "\r\n"
               "    FILE                SIZE     TOTAL     WASTE  EFF %  TIME     DATE\r\n";
    }

    // The entry lines of D, sorted by name.
    std::vector<std::string> entry_lines(bool with_batch) const {
        std::vector<std::string> lines = {dir_line("..", "00:15a", "01-01-93"),
                                          dir_line("UTIL", "02:05p", "03-02-93")};
        for (int i = 1; i <= numbered; ++i)
            lines.push_back(file_line(numbered_name(i).c_str(), "DAT", 100, "07:45p", "12-31-92"));
        lines.push_back(file_line("README", "TXT", 1234, "09:30a", "01-15-93"));
        lines.push_back(file_line("VELK9CFG", "SAV", settings.size(), "12:00p", "01-15-93"));
        if (with_batch)
            lines.push_back(file_line("VELKUSER", "BAT", batch.size(), "12:00p", "01-15-93"));
        return lines;
    }

    // The whole listing of D as a file holds it, with `today` on its date line.
    std::string expected_listing(const std::string& today, bool with_batch) const {
        std::string text = header(today);
        for (const std::string& line : entry_lines(with_batch)) text += line;
        return text + "\r\n" + summary;
    }

    // The same listing printed: 52 entries on the first page, the rest under a second header,
    // every page ended by a form feed.
    std::string expected_printout(const std::string& today) const {
        const std::vector<std::string> lines = entry_lines(false);
        std::string text = header(today);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 52) text += "\f" + header(today);
            text += lines[i];
        }
        return text + "\r\n" + summary + "\f";
    }

    // Either date seen while the test ran (it may pass midnight).
    void expect_text(const std::string& got,
                     const std::function<std::string(const std::string&)>& expected) {
        if (got == expected(today_text())) return;
        EXPECT_EQ(got, expected(today_before));
    }

    static std::string numbered_name(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "E%03d", i % 1000);
        return name;
    }

    // Adds `count` files E001.DAT, E002.DAT, ... of 100 bytes.
    void add_numbered_files(int count) {
        numbered = count;
        for (int i = 1; i <= count; ++i)
            write_bytes(dir / (numbered_name(i) + ".dat"), std::string(100, 'e'));
    }

    const std::string settings = "7 14 15 3 1 1 1 112\n";
    const std::string batch = "echo the batch file ran\ncp velkuser.fil seen.lst\n";
    fs::path top;
    fs::path dir;
    std::unique_ptr<TmuxSession> session;
    Screen first_screen;
    std::string summary;
    std::string today_before;
    int numbered = 0;
};

TEST_F(ListingKeys, PWritesTheListingToTheTypedName) {
    start();
    session->press("p");
    ASSERT_TRUE(session->wait_for_text("File to print? (prn for printer)"))
        << session->last().dump();
    session->type("out.lst");
    ASSERT_TRUE(session->wait_for_text("out.lst")) << session->last().dump();
    session->press("Enter");
    // The page is drawn again over the question box.
    ASSERT_TRUE(session->wait_until([&](const Screen& s) { return same_cells(s, first_screen); }))
        << session->last().dump();
    ASSERT_TRUE(wait_for_file(dir / "out.lst"));
    expect_text(read_bytes(dir / "out.lst"),
                [&](const std::string& today) { return expected_listing(today, false); });
    quit();
}

// velk --listing writes, without a terminal, exactly what p writes to a file, with LF where
// the file has CR LF. The summary's last line holds the free space, which moves with
// whatever else writes to the disk: the fixture stands on a tmpfs of its own where there is
// one, and a listing whose only difference is that line is tried again.
TEST(ListingOption, WritesWhatPWritesLessTheCarriageReturns) {
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string top_pattern = (base / "vlXXXXXX").string();
    const fs::path top = mkdtemp(top_pattern.data());
    const velk::test::FixtureDirectory out("vo");
    const fs::path& out_dir = out.path;
    const fs::path dir = top / "d";
    fs::create_directories(dir / "util");
    write_bytes(dir / "readme.txt", std::string(1234, 'r'));
    write_bytes(dir / "hidden.dat", "");
    write_bytes(dir / ".profile", std::string(5000, 'p'));
    write_bytes(dir / "velk9cfg.sav", "7 14 15 3 1 2 1 112\n");  // by size
    fs::permissions(dir / "readme.txt", fs::perms::owner_read | fs::perms::group_read);
    bool compared = false;
    for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
        TmuxSession::Options options;
        options.program = velk::test::built_program("velk");
        options.directory = dir.string();
        TmuxSession session(std::move(options));
        ASSERT_TRUE(session.wait_for_text("Minimum file space")) << session.last().dump();
        const Screen first = session.last();
        const velk::test::PlainRun run = velk::test::run_without_terminal(
            "/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" --listing", dir.string(),
                        velk::test::built_program("velk")});
        const fs::path written = out_dir / ("p" + std::to_string(attempt) + ".lst");
        session.press("p");
        ASSERT_TRUE(session.wait_for_text("File to print? (prn for printer)"))
            << session.last().dump();
        session.type(written.string());
        session.press("Enter");
        ASSERT_TRUE(session.wait_until([&](const Screen& s) { return same_cells(s, first); }))
            << session.last().dump();
        ASSERT_TRUE(wait_for_file(written));
        session.press("Escape");
        ASSERT_TRUE(session.wait_for_exit().has_value());

        std::string expected = read_bytes(written);
        ASSERT_NE(expected.find("\r\n"), std::string::npos);
        expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        const std::size_t free_line = expected.rfind("      Minimum file space:");
        ASSERT_NE(free_line, std::string::npos) << expected;
        ASSERT_EQ(run.out.substr(0, free_line), expected.substr(0, free_line));
        compared = run.out == expected;
    }
    EXPECT_TRUE(compared) << "the free space never held still";
    std::error_code ignored;
    fs::remove_all(top, ignored);
}

// With standard input not a terminal, the name is the next line read from it; a line longer
// than 63 characters is refused, writes nothing, and the next p reads the line after it.
TEST_F(ListingKeys, NamesFromStandardInputUpToSixtyThreeCharacters) {
    const fs::path names = top / "names";
    write_bytes(names, std::string(64, 'n') + "\n" + std::string(59, 'k') + ".lst\n");
    start({}, names);
    session->press("p");
    session->press("p");
    // Both lines are read at once. The second p writes its file only after the first p has
    // ended, so once that file is there the first p is known to have written nothing.
    const fs::path written = dir / (std::string(59, 'k') + ".lst");
    ASSERT_TRUE(wait_for_file(written));
    expect_text(read_bytes(written),
                [&](const std::string& today) { return expected_listing(today, false); });
    std::vector<std::string> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{written.filename().string(), "readme.txt", "util",
                                                 "velk9cfg.sav"}));
    // The page is drawn again over the question box.
    ASSERT_TRUE(session->wait_until([&](const Screen& s) { return same_cells(s, first_screen); }))
        << session->last().dump();
    quit();
}

TEST_F(ListingKeys, PrnSendsThePagesToLpr) {
    const fs::path bin = top / "bin";
    fs::create_directory(bin);
    const fs::path printout = top / "printout";
    write_bytes(bin / "lpr", "#!/bin/sh\nexec /bin/cat > '" + printout.string() + "'\n");
    fs::permissions(bin / "lpr", fs::perms::owner_all);
    add_numbered_files(55);  // 59 entries: two printed pages
    const char* path = std::getenv("PATH");
    start({{"PATH", bin.string() + ":" + (path == nullptr ? "/usr/bin:/bin" : path)}});
    session->press("P");
    ASSERT_TRUE(session->wait_for_text("File to print? (prn for printer)"))
        << session->last().dump();
    session->type("PRN");
    ASSERT_TRUE(session->wait_for_text("PRN")) << session->last().dump();
    session->press("Enter");
    ASSERT_TRUE(session->wait_until([&](const Screen& s) { return same_cells(s, first_screen); }))
        << session->last().dump();
    ASSERT_TRUE(wait_for_file(printout));
    expect_text(read_bytes(printout),
                [&](const std::string& today) { return expected_printout(today); });
    EXPECT_FALSE(fs::exists(dir / "PRN"));
    EXPECT_FALSE(fs::exists(dir / "prn"));
    quit();
}

TEST_F(ListingKeys, UGivesVelkuserBatTheListingThenDeletesIt) {
    write_bytes(dir / "velkuser.bat", batch);
    fs::permissions(dir / "velkuser.bat", fs::perms::owner_read | fs::perms::owner_write);
    start();
    session->press("u");
    ASSERT_TRUE(wait_for_file(dir / "seen.lst"));
    // Whatever the batch file printed, the screen is whole again afterwards.
    ASSERT_TRUE(session->wait_until([&](const Screen& s) { return same_cells(s, first_screen); }))
        << session->last().dump();
    expect_text(read_bytes(dir / "seen.lst"),
                [&](const std::string& today) { return expected_listing(today, true); });
    EXPECT_FALSE(fs::exists(dir / "velkuser.fil"));
    quit();
}

}  // namespace
}  // namespace velk::testing
