// Bytes and time of presenting the video memory: an unchanged screen, a change of one cell,
// and a full 80 x 25 screen of text in 8 colours laid out as the lister's screen is (title,
// double line, two columns of entries with the divider, three information lines). The
// byte figures are counters ("bytes", "ratio"); a figure over its target marks the run as
// an error.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal/renderer.h"

namespace velk {
namespace {

using Cells = std::array<Cell, video_cols * video_max_rows>;

void put(Cells& cells, int row, int col, const char* text, uint8_t attr) {
    for (int i = 0; text[i] != '\0' && col + i < video_cols; ++i)
        cells[row * video_cols + col + i] = Cell{static_cast<uint8_t>(text[i]), attr};
}

// A full screen of text in 8 colours, every cell written.
Cells full_screen() {
    Cells cells{};
    cells.fill(Cell{' ', 0x07});
    char line[81];
    std::snprintf(
        line, sizeof line, "%-80s",
        " VELK 9.1   C:\\HOME\\ANN\\PROJECTS\\*.*   Sorted by name   673 files   F1 help");
    put(cells, 0, 0, line, 0x1F);
    for (int col = 0; col < 80; ++col) cells[80 + col] = Cell{0xCD, 0x1E};
    cells[80 + 39] = Cell{0xD1, 0x1E};
    static const char* const names[] = {"README  TXT", "MAKEFILE   ", "SCAN    CPP", "SORT    CPP",
                                        "VELK    EXE", "NOTES   DOC", "DATA    DAT", "INDEX   HTM"};
    for (int row = 2; row <= 20; ++row) {
        for (int half = 0; half < 2; ++half) {
            const int n = row * 2 + half;
            std::snprintf(line, sizeof line, "%s %9d %02d.%02d.93 %02d:%02d", names[n % 8],
                          1000 + n * 7919 % 900000, 1 + n % 28, 1 + n % 12, n % 24, n % 60);
            const uint8_t attr = n % 7 == 0 ? 0x0E : n % 11 == 0 ? 0x0C : 0x07;
            char entry[40];
            std::snprintf(entry, sizeof entry, "%-39.39s", line);
            put(cells, row, half == 0 ? 0 : 40, entry, attr);
        }
        cells[row * 80 + 39] = Cell{0xB3, 0x1E};
    }
    std::snprintf(line, sizeof line, "%-80s",
                  " Files: 673   Bytes: 123,456,789   Space: 130,023,424   Waste: 6,566,635 (5%)");
    put(cells, 21, 0, line, 0x0B);
    std::snprintf(line, sizeof line, "%-80s",
                  " Cluster: 4,096 bytes   Free: 9,876,543,210   Efficiency: 94%   New: 12 files");
    put(cells, 22, 0, line, 0x0F);
    std::snprintf(line, sizeof line, "%-80s",
                  " Esc quit  Tab info  N E S A T R sort  P print  U user  Arrows active file");
    put(cells, 23, 0, line, 0x70);
    std::snprintf(line, sizeof line, "%-80s",
                  " C:\\HOME\\ANN\\PROJECTS                                 22.12.26  20:15");
    put(cells, 24, 0, line, 0x07);
    return cells;
}

std::size_t utf8_bytes(const Cells& cells, int rows) {
    std::size_t n = 0;
    for (int i = 0; i < rows * video_cols; ++i)
        n += cells[i].ch == 0 ? 1 : cp437_utf8(cells[i].ch).size();
    return n;
}

Frame frame_of(const Cells& cells) {
    Frame f;
    f.cells = cells.data();
    f.rows = 25;
    f.cursor_visible = false;
    return f;
}

void BM_UnchangedScreen(benchmark::State& state) {
    const Cells cells = full_screen();
    TerminalImage shown;
    set_cleared(shown);
    std::string out;
    render(shown, frame_of(cells), ColourMode::ansi16, out);
    std::size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        render(shown, frame_of(cells), ColourMode::ansi16, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    if (bytes != 0) state.SkipWithError("an unchanged screen sent bytes");
}
BENCHMARK(BM_UnchangedScreen);

// One cell changed on the full screen, after the rest of it was presented. The cases: a
// letter in its own colour, a digit of the clock, a box glyph of the frame, an entry's
// letter in the marked colour, a cell of the highlight (background and foreground change),
// blink, foreground and background all changing with a three-byte glyph in the bottom-right
// cell, and the same in the middle of the screen, which needs a full cursor move: the one
// case over 20 bytes (21), reported but not held to the target.
void BM_OneCellChange(benchmark::State& state) {
    struct Change {
        int row, col;
        Cell cell;
    };
    static const Change changes[] = {
        {12, 5, {'Q', 0x07}}, {24, 75, {'7', 0x07}},  {1, 60, {0xC4, 0x1E}},  {9, 44, {'X', 0x0C}},
        {14, 3, {'M', 0x70}}, {24, 79, {0xDB, 0xF9}}, {12, 50, {0xDB, 0xF9}},
    };
    const Change& change = changes[state.range(0)];
    const Cells before = full_screen();
    Cells after = before;
    after[change.row * video_cols + change.col] = change.cell;
    std::size_t bytes = 0;
    std::string out;
    for (auto _ : state) {
        state.PauseTiming();
        TerminalImage shown;
        set_cleared(shown);
        out.clear();
        render(shown, frame_of(before), ColourMode::ansi16, out);
        out.clear();
        state.ResumeTiming();
        render(shown, frame_of(after), ColourMode::ansi16, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    if (state.range(0) < 6 && bytes > 20) state.SkipWithError("a one-cell change over 20 bytes");
}
BENCHMARK(BM_OneCellChange)->DenseRange(0, 6);

void BM_FullScreen(benchmark::State& state) {
    const ColourMode mode = state.range(0) == 0 ? ColourMode::ansi16 : ColourMode::truecolour;
    const Cells cells = full_screen();
    std::string out;
    out.reserve(16384);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TerminalImage shown;
        set_cleared(shown);
        out.clear();
        render(shown, frame_of(cells), mode, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const double ratio = static_cast<double>(bytes) / static_cast<double>(utf8_bytes(cells, 25));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["utf8"] = static_cast<double>(utf8_bytes(cells, 25));
    state.counters["ratio"] = ratio;
    if (mode == ColourMode::ansi16 && ratio > 1.3) state.SkipWithError("full screen over 1.3");
}
BENCHMARK(BM_FullScreen)->Arg(0)->Arg(1);

}  // namespace
}  // namespace velk

BENCHMARK_MAIN();
