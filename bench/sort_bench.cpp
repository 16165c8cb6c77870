// Speed of the six sorts, forwards and reversed, on a table like a real directory: '..',
// 73 subdirectories and 600 files of 0 to 200 KiB in the order a scan finds them. Each sort
// is also timed on a table already sorted the other way, as R does after a sort key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "platform/memory/memory_video.h"
#include "state/program.h"
#include "support/null_dos.h"
#include "table/sort.h"

namespace velk {
namespace {

inline constexpr uint64_t cluster = 4096;

// Right-aligns the value in eight columns, so 1234 becomes four blanks and the digits, then copies
// at most width - 1 characters. A field shorter than nine bytes would lose digits from the right;
// the sizes made here have at most six digits, so two blanks or more lead.
void put_number(char* field, std::size_t width, uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%8llu", static_cast<unsigned long long>(value));
    std::snprintf(field, width, "%.*s", static_cast<int>(width - 1), text);
}

// Builds a name of one to eight capitals; the zeroed ninth byte of base ends it at full length.
// With an extension both parts are padded with blanks ("AB" to eight columns, "H" to three);
// without one the name stays unpadded and the extension is three blanks.
void fill_name(FileEntry& e, std::mt19937& rng, bool with_ext) {
    static const char* const exts[] = {"TXT", "CPP", "H", "O", "EXE", "DAT", "MD", "PNG", "C"};
    char base[9] = {};
    int length = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < length; ++k) base[k] = static_cast<char>('A' + rng() % 26);
    if (with_ext) {
        std::snprintf(e.name, sizeof e.name, "%-8s", base);
        std::snprintf(e.ext, sizeof e.ext, "%-3s", exts[rng() % std::size(exts)]);
    } else {
        std::snprintf(e.name, sizeof e.name, "%s", base);
        std::snprintf(e.ext, sizeof e.ext, "   ");
    }
}

// Both keys are zero-padded to a fixed width, so comparing them as text compares them in time:
// 20240305 comes before 20241120. Days stop at 28, which exists in every month.
void fill_date(FileEntry& e, std::mt19937& rng) {
    int year = 2024 + static_cast<int>(rng() % 3), month = 1 + static_cast<int>(rng() % 12);
    int day = 1 + static_cast<int>(rng() % 28), hour = static_cast<int>(rng() % 24);
    int minute = static_cast<int>(rng() % 60);
    std::snprintf(e.date_key, sizeof e.date_key, "%04d%02d%02d", year, month, day);
    std::snprintf(e.time_key, sizeof e.time_key, "%02d%02d", hour % 100, minute % 100);
}

// The table in scan order: '..' first, then files and directories mixed.
void build_directory(TableState& t) {
    // The fixed seed gives every benchmark the same table, so their times compare like with like.
    std::mt19937 rng(674);
    int count = 0;
    FileEntry& up = t.entries[count++];
    std::snprintf(up.name, sizeof up.name, "..");
    std::snprintf(up.ext, sizeof up.ext, "   ");
    for (int k = 0; k < 673; ++k) {
        FileEntry& e = t.entries[count++];
        // k = 4, 13, ... 652 become directories; 661 also leaves 4 but fails the second test,
        // since 661 / 9 is 73.
        bool is_dir = k % 9 == 4 && k / 9 < 73;  // 73 directories among the files
        fill_name(e, rng, !is_dir && rng() % 5 != 0);
        fill_date(e, rng);
        if (is_dir) {
            e.kind_mark = 'x';
            e.attrib = 0x10;
            std::snprintf(e.size_text, sizeof e.size_text, "...dir...");
            std::snprintf(e.total_text, sizeof e.total_text, "...dir...");
            std::snprintf(e.waste_text, sizeof e.waste_text, "...dir...");
            continue;
        }
        uint64_t size = rng() % (200 * 1024 + 1);
        // Rounds up to whole clusters: 5000 bytes take 2 clusters, 8192 bytes, which leaves 3192
        // wasted and an efficiency of about 61. An empty file takes none, hence the test for zero
        // before the division below.
        uint64_t total = (size + cluster - 1) / cluster * cluster;
        e.attrib = static_cast<int16_t>(rng() % 10 == 0 ? 1 : 0);
        e.size_value = size;
        e.total_value = total;
        e.waste_value = total - size;
        put_number(e.size_text, sizeof e.size_text, size);
        put_number(e.total_text, sizeof e.total_text, total);
        put_number(e.waste_text, sizeof e.waste_text, total - size);
        e.efficiency = total ? 100.0f * static_cast<float>(size) / static_cast<float>(total) : 0;
    }
    up.kind_mark = 'x';
    up.attrib = 0x10;
    std::snprintf(up.size_text, sizeof up.size_text, "...dir...");
    std::snprintf(up.total_text, sizeof up.total_text, "...dir...");
    std::snprintf(up.waste_text, sizeof up.waste_text, "...dir...");
    fill_date(up, rng);
    t.entry_count = static_cast<int16_t>(count);
}

// Members are initialised in the order declared, so video and dos must stay ahead of p, which is
// built from them. start keeps the unsorted input that run_sort copies into p.table.
struct Bench {
    MemoryVideo video;
    NullDos dos;
    Program p{video, dos};
    TableState start;
};

// Times apply_sort with `mode` on the scan-order table, or, with `after` set, on the table
// already sorted by `after`.
void run_sort(benchmark::State& state, int mode, int after) {
    auto b = std::make_unique<Bench>();
    build_directory(b->start);
    // Zero means no earlier sort; the modes in use are 1 to 6 and 11 to 16.
    if (after) {
        b->p.table = b->start;
        b->p.control.sort_mode = static_cast<int16_t>(after);
        apply_sort(b->p);
        b->start = b->p.table;
    }
    for (auto _ : state) {
        // The sort reorders p.table itself, so each iteration starts from a new copy; without it,
        // later iterations would time a table already in order. The copy is made before the clock
        // starts.
        b->p.table = b->start;
        b->p.control.sort_mode = static_cast<int16_t>(mode);
        auto t0 = std::chrono::steady_clock::now();
        apply_sort(b->p);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b->p.table.entries[0]);
        // Reports the sort's time alone, which counts only because the benchmarks are registered
        // with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["entries"] = b->p.table.entry_count;
}

void register_all() {
    static const char* const names[] = {"", "name", "size", "ext", "age", "attrib", "efficiency"};
    for (int key = 1; key <= 6; ++key) {
        // A reversed sort is its key plus 10: key 2 gives mode 2 as sort/size and mode 12 as
        // sort/size/reversed.
        for (int mode : {key, key + 10}) {
            std::string label = std::string("sort/") + names[key] + (mode > 10 ? "/reversed" : "");
            benchmark::RegisterBenchmark((label + "/scan_order").c_str(), run_sort, mode, 0)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            // The same key in the other direction: mode 12 starts from a table sorted by 2, mode 2
            // from one sorted by 12.
            int other = mode > 10 ? key : key + 10;
            benchmark::RegisterBenchmark((label + "/after_opposite").c_str(), run_sort, mode, other)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace
}  // namespace velk

int main(int argc, char** argv) {
    // Registration has to come before the run, which sees only benchmarks already registered.
    velk::register_all();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is an error and
    // ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
