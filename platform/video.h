// The screen-and-keyboard seam: the PC text-mode video memory (a grid of character and
// attribute cells with a cursor and a cursor shape), what the video BIOS reports about the
// adapter, and the BIOS keyboard. The terminal implementation presents the grid on a real
// terminal and decodes its key bytes; the in-memory one keeps only the cells and takes keys
// from a script. Everything that draws goes through the operations of screen.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

namespace velk {

inline constexpr int video_cols = 80;
inline constexpr int video_max_rows = 50;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// What the video BIOS answers: current mode and columns (service 0Fh), the EGA information
// (12h/10h), the display combination (1Ah) and the font information's last row (11h/30h).
struct AdapterInfo {
    int mode = 3;
    int cols = 80;
    bool ega = true;            // an EGA or VGA BIOS answers service 12h
    bool vga = true;            // service 1Ah answers
    bool mono_display = false;  // BH of service 12h
    int font_last_row = 24;     // DL of service 11h/30h
    // The rows the display shows at most, whatever the mode (0: no limit). A 24-row terminal
    // gives 24: the video memory then has 24 rows on both output paths.
    int display_rows = 0;
};

// A box of UTF-8 text that the screen shows over the video memory, in the characters the
// terminal has rather than in code page 437 (a Linux name may hold any character). Labels in
// one column, each line's text after them fitted to its rows as its InfoFit says. The texts
// need only live during show_text_box.
inline constexpr int text_box_max_lines = 16;

struct TextBoxLine {
    const char* label = "";
    const char* text = "";
    InfoFit fit = InfoFit::cut_middle;
    int rows = 1;  // the rows the text may take
};

struct TextBox {
    int top = 0;  // the frame's rows and columns
    int left = 0;
    int bottom = 0;
    int right = 0;
    int fill_attr = 0x07;    // the inside and the texts
    int frame_attr = 0x0F;   // the frame
    int label_attr = 0x0E;   // the title and the labels
    const char* title = "";  // on the first row inside, centred
    const char* hint = "";   // on the last row inside, centred
    int label_width = 0;     // columns of the label column, its blank included
    TextBoxLine lines[text_box_max_lines];
    int count = 0;
};

class Video {
public:
    virtual ~Video() = default;

    virtual AdapterInfo adapter() = 0;

    // Waits for a key and gives its BIOS scan code; the screen is presented first.
    virtual int read_key() = 0;
    // Drops keys typed ahead, so that a question is answered only by a key typed after it.
    virtual void discard_typeahead() = 0;
    // Called after every change to the video memory; the terminal starts full-screen mode on
    // the first one and presents during long work.
    virtual void changed() {}
    // Shows the video memory now (at waits, before another program runs, at exit).
    virtual void present() {}
    // Shows `box` over the screen until the next key is read. The box is not part of the
    // video memory: when it goes, the terminal shows the video memory again, every cell the
    // box covered included, whether or not the program has drawn there meanwhile.
    virtual void show_text_box(const TextBox& box) = 0;
    // The console that DOS standard output and line input go through.
    virtual Console& console() = 0;

    // The video memory. Cell number row * 80 + col; beyond the last cell nothing is stored.
    int rows() const { return rows_; }
    void set_rows(int rows);
    Cell cell(int row, int col) const { return cells_[row * video_cols + col]; }
    Cell cell_at(int index) const { return cells_[index]; }
    void store(int index, uint8_t ch, uint8_t attr);
    // Counts changes to the video memory: 0 until the program first draws.
    uint64_t generation() const { return generation_; }

    // The BIOS cursor of page 0 and its shape.
    int cursor_row = 0;
    int cursor_col = 0;
    uint16_t cursor_shape = 0x0607;

    // Console output as the BIOS teletype: CR, LF (at the bottom the whole grid scrolls up,
    // the freed row in the attribute under the cursor), BS, and the wrap at once after
    // column 79; each character in the attribute of its cell.
    void teletype(char c);

protected:
    std::array<Cell, video_cols * video_max_rows> cells_{};
    int rows_ = 25;
    uint64_t generation_ = 0;
};

}  // namespace velk
