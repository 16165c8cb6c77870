// What the keys cost on a real terminal: the bytes that the terminal renderer sends to show
// the screen after one key, next to the bytes of the first screen. A started program over the
// in-memory platform lists 100 files; before each key the terminal is taken to show exactly
// the video memory, so only the key's own changes are sent. The figures are reported as
// counters (bytes, and the limit each must stay within); the time is that of handling the
// key and rendering its changes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "control/keys.h"
#include "control/startup.h"
#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"
#include "platform/terminal/renderer.h"
#include "state/program.h"

namespace velk {
namespace {

constexpr int k_home = 71, k_up = 72, k_right = 77, k_down = 80, k_pgdn = 81, k_left = 75;

// The cells of the video memory, row after row, as the renderer takes them.
const Cell* cells_of(const MemoryVideo& video) {
    static thread_local std::vector<Cell> copy;
    copy.assign(static_cast<std::size_t>(video_cols * video.rows()), Cell{});
    for (int i = 0; i < video_cols * video.rows(); ++i)
        copy[static_cast<std::size_t>(i)] = video.cell_at(i);
    return copy.data();
}

// C:\WORK with 100 files of mixed names, sizes and dates (some of today, shown as new).
struct Rig {
    MemoryVideo video;
    MemoryDos dos{video.console()};
    std::unique_ptr<Program> program = std::make_unique<Program>(video, dos);
    Program& p = *program;
    TerminalImage shown;
    std::string out;

    explicit Rig(ColourMode mode) : mode_(mode) {
        dos.add_drive('C', 4096, 123'456'789);
        dos.add_dir("C:\\WORK");
        static const char* const exts[] = {"TXT", "CPP", "H", "EXE", "DAT", ""};
        for (int i = 0; i < 100; ++i) {
            char name[16];
            const char* ext = exts[i % 6];
            std::snprintf(name, sizeof name, "%.*s%02d%s%s", 1 + i % 6, "REPORTS", i,
                          ext[0] != '\0' ? "." : "", ext);
            const uint16_t date = i % 7 == 0 ? pack_date(2026, 4, 9) : pack_date(1993, 1, 15);
            dos.add_file(std::string("C:\\WORK\\") + name, 37ULL * i * i + 5 * i, attr_archive,
                         date);
        }
        dos.set_current("C:\\WORK");
        dos.date = DosDate{9, 4, 2026};
        const char* argv[] = {"velk"};
        try {
            start_up(p, 1, argv);
        } catch (const ProgramExit&) {
            std::abort();
        }
        if (p.table.entry_count != 101) std::abort();  // '..' and the 100 files
    }

    // Bytes that bring a terminal showing `shown` to the video memory as it is now.
    std::size_t render_now() {
        out.clear();
        Frame frame;
        frame.cells = cells_of(video);
        frame.rows = video.rows();
        frame.cursor_row = video.cursor_row;
        frame.cursor_col = video.cursor_col;
        frame.cursor_visible = (video.cursor_shape & 0x2000) == 0;
        render(shown, frame, mode_, out);
        return out.size();
    }

    // The first screen, sent to a terminal just cleared in black.
    std::size_t first_screen() {
        set_cleared(shown);
        return render_now();
    }

    // Keys pressed and shown; then the bytes of one more key.
    std::size_t bytes_of(const std::vector<int>& before, int key) {
        for (int k : before) handle_key(p, k);
        render_now();
        handle_key(p, key);
        return render_now();
    }

private:
    ColourMode mode_;
};

struct KeyCase {
    const char* what;
    std::vector<int> before;
    int key;
    std::vector<int> back;  // keys that undo it, for the timing loop
    long limit;             // -1: the first screen's bytes
};

void run_case(benchmark::State& state, const KeyCase& c, ColourMode mode) {
    Rig first(mode);
    const std::size_t first_bytes = first.first_screen();

    Rig rig(mode);
    rig.first_screen();
    const std::size_t bytes = rig.bytes_of(c.before, c.key);
    for (int k : c.back) handle_key(rig.p, k);
    rig.render_now();

    for (auto _ : state) {
        handle_key(rig.p, c.key);
        benchmark::DoNotOptimize(rig.render_now());
        for (int k : c.back) handle_key(rig.p, k);
        rig.render_now();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["limit"] =
        static_cast<double>(c.limit < 0 ? static_cast<long>(first_bytes) : c.limit);
    state.counters["first_screen"] = static_cast<double>(first_bytes);
    // A figure over its limit is named in the label, with the figures still shown.
    if (bytes > static_cast<std::size_t>(c.limit < 0 ? static_cast<long>(first_bytes) : c.limit))
        state.SetLabel("OVER THE LIMIT");
}

const KeyCase key_cases[] = {
    {"highlight_move", {k_right, k_right, k_right}, k_right, {k_left}, 120},
    {"highlight_move_back", {k_right, k_right, k_right}, k_left, {k_right}, 120},
    // From the foot of the left column to the head of the right one.
    {"highlight_move_across", std::vector<int>(19, k_right), k_right, {k_left}, 120},
    {"down", {}, k_down, {k_up}, 2000},
    {"up", {k_down}, k_up, {k_down}, 2000},
    {"pgdn", {}, k_pgdn, {k_home}, -1},
};

void register_all() {
    for (ColourMode mode : {ColourMode::ansi16, ColourMode::truecolour}) {
        for (const KeyCase& c : key_cases) {
            const std::string name = std::string("Key/") + c.what +
                                     (mode == ColourMode::ansi16 ? "/ansi16" : "/truecolour");
            benchmark::RegisterBenchmark(
                name.c_str(), [&c, mode](benchmark::State& state) { run_case(state, c, mode); });
        }
    }
}

}  // namespace
}  // namespace velk

int main(int argc, char** argv) {
    velk::register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
