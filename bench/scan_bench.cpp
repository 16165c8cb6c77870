// Speed of the directory scan over the host filesystem against the least that any lister has
// to do: one readdir pass with an lstat of every entry. The directory is generated like a
// real one: 600 files of 0 to 200 KiB (sparse, so it costs no disk) and 73 subdirectories,
// 674 records with "..". The scan runs as the program runs it, every text of every entry
// built, through the refresh that draws the page into the in-memory screen, unsorted.
//
// scan/interleaved times both in turn within each iteration, so that the ratio in its
// counters compares runs made under the same conditions, and with them the host DOS's find
// first and find next alone (host_find_us), the part of the scan that is the platform's; the
// two plain benchmarks give each figure on its own.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/host/host_dos.h"
#include "platform/memory/memory_video.h"
#include "state/program.h"
#include "table/scan.h"

namespace velk {
namespace {

// The generated directory, made once per run and removed at exit; the process works in it.
struct Fixture {
    std::string path;
    std::string previous;

    Fixture() {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
        previous = cwd;
        const char* tmp = std::getenv("TMPDIR");
        std::string templ =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velk-scan-bench-XXXXXX";
        if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = templ;
        std::mt19937 rng(673);
        static const char* const exts[] = {".txt", ".cpp", ".h", ".o", ".exe", ".dat", ""};
        for (int k = 0; k < 673; ++k) {
            char name[64];
            if (k % 9 == 4 && k / 9 < 73) {
                std::snprintf(name, sizeof name, "%s/dir%03d", path.c_str(), k);
                if (mkdir(name, 0755) != 0) throw std::runtime_error("mkdir");
                continue;
            }
            std::snprintf(name, sizeof name, "%s/file%03d%s", path.c_str(), k,
                          exts[rng() % std::size(exts)]);
            const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) throw std::runtime_error("create");
            const off_t size = static_cast<off_t>(rng() % (200 * 1024 + 1));
            const bool sized = ftruncate(fd, size) == 0;
            close(fd);
            if (!sized) throw std::runtime_error("ftruncate");
        }
        if (chdir(path.c_str()) != 0) throw std::runtime_error("chdir");
    }

    ~Fixture() {
        if (chdir(previous.c_str()) != 0) return;
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) return;
        while (const dirent* d = readdir(dir)) {
            if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
            const std::string child = path + "/" + d->d_name;
            if (d->d_type == DT_DIR)
                rmdir(child.c_str());
            else
                unlink(child.c_str());
        }
        closedir(dir);
        rmdir(path.c_str());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The program over the host filesystem and an in-memory screen, as start-up leaves it.
struct Scanner {
    MemoryVideo video;
    HostDos dos{video.console()};
    std::unique_ptr<Program> program = std::make_unique<Program>(video, dos);

    Scanner() {
        Program& p = *program;
        std::snprintf(p.control.file_spec, path_max, "*.*");
        p.control.sort_mode = 9;
        p.table.today_day = 1;
        p.table.today_month = 1;
        p.table.today_year = 2000;
    }
    int scan() {
        scan_directory(*program);
        return program->table.entry_count;
    }
};

// What every lister does at the least: each name of the directory and its lstat.
int bare_scan(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return 0;
    const int fd = dirfd(dir);
    int count = 0;
    uint64_t total = 0;
    while (const dirent* d = readdir(dir)) {
        struct stat st {};
        if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            total += static_cast<uint64_t>(st.st_size);
            ++count;
        }
    }
    closedir(dir);
    benchmark::DoNotOptimize(total);
    return count;
}

// The host DOS's part of a scan alone: find first and find next over the directory.
int host_find(Dos& dos) {
    FindRecord record{};
    int count = 0;
    if (dos.find_first("*.*", 0x17, record) != 0) return 0;
    do {
        ++count;
        benchmark::DoNotOptimize(record);
    } while (dos.find_next(record) == 0);
    return count;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void scan_velk(benchmark::State& state) {
    fixture();
    Scanner s;
    int entries = 0;
    for (auto _ : state) entries = s.scan();
    state.counters["entries"] = entries;
}

void scan_readdir_lstat(benchmark::State& state) {
    const std::string& path = fixture().path;
    int entries = 0;
    for (auto _ : state) entries = bare_scan(path);
    state.counters["entries"] = entries;
}

void scan_interleaved(benchmark::State& state) {
    const std::string& path = fixture().path;
    Scanner s;
    double velk_seconds = 0;
    double bare_seconds = 0;
    double find_seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.scan());
        velk_seconds += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare_scan(path));
        bare_seconds += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(host_find(s.dos));
        find_seconds += seconds_since(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["velk_us"] = velk_seconds / n * 1e6;
    state.counters["bare_us"] = bare_seconds / n * 1e6;
    state.counters["host_find_us"] = find_seconds / n * 1e6;
    state.counters["ratio"] = bare_seconds > 0 ? velk_seconds / bare_seconds : 0;
    state.counters["entries"] = s.program->table.entry_count;
}

BENCHMARK(scan_velk)->Name("scan/velk")->Unit(benchmark::kMicrosecond);
BENCHMARK(scan_readdir_lstat)->Name("scan/readdir_lstat")->Unit(benchmark::kMicrosecond);
BENCHMARK(scan_interleaved)->Name("scan/interleaved")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velk

BENCHMARK_MAIN();
