// The screen and keyboard on a real terminal: the video memory presented on the controlling
// terminal (/dev/tty) and its keys decoded into BIOS scan codes. While the terminal is
// smaller than the screen, a notice says the size needed and every key is dropped. Full-screen mode
// starts with the first change of the video memory; the screen is presented at every wait and,
// during long work, once it has changed and 100 ms have passed since the last presentation (a small
// presenter thread sends the state last reported through changed()); the terminal gets its
// modes back at the end, before another program runs, and on the signals that end or stop
// the program.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/text_box.h"
#include "platform/video.h"

namespace velk {

// The emulated VGA's last text row on a terminal of that many rows: the tallest of the 50,
// 43, 28 and 25-line modes that fits.
int detected_last_row(int terminal_rows);

class TerminalVideo : public Video {
public:
    TerminalVideo();  // opens nothing yet
    ~TerminalVideo() override;
    TerminalVideo(const TerminalVideo&) = delete;
    TerminalVideo& operator=(const TerminalVideo&) = delete;

    // The screen set-up: opens the terminal, or ends the program with exit code 1 and a
    // one-line reason on standard error when there is none, its type is unset, empty or
    // dumb, or it is smaller than 80 x 24. A terminal of exactly 24 rows gets a 24-row screen.
    AdapterInfo adapter() override;
    int read_key() override;
    void discard_typeahead() override;
    void changed() override;
    void present() override;
    void show_text_box(const TextBox& box) override;
    Console& console() override { return console_; }

    // The normal end: presents, gives the terminal back its modes with attributes reset and
    // the cursor shown, and writes a line end where the cursor stands.
    void finish();

    // For the console: a key with its character, whether the program has drawn yet, and
    // handing the terminal to another program and back.
    BiosKey read_bios_key();
    bool drawing() const { return started_; }
    void release();
    void reclaim();

private:
    void start_full_screen();
    void clamp_cursor(int& row, int& col) const;
    // Sends what differs from the terminal's image; mutex_ held.
    void send_locked(const Cell* cells, int rows, int cursor_row, int cursor_col,
                     bool cursor_visible);
    // The notice while the terminal is smaller than the screen; mutex_ held.
    void send_notice(int rows, int width);
    bool smaller_than_screen() const;
    void present_late();  // the presenter thread
    void stop_presenter();

    bool opened_ = false;
    bool started_ = false;    // the video memory has changed: full-screen mode
    bool released_ = false;   // another program has the terminal (written under mutex_)
    bool finished_ = false;   // written under mutex_
    bool too_small_ = false;  // the terminal was smaller than the layout at the last look
    bool repaint_ = false;    // every cell is sent at the next presentation
    ColourMode mode_ = ColourMode::ansi16;
    GlyphSet glyphs_ = GlyphSet::utf8;
    AdapterInfo info_;
    KeyDecoder decoder_;

    // Shared with the presenter thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_presenter_;
    std::thread presenter_;
    bool stop_ = false;
    bool pending_ = false;  // changed since the last presentation; the copy below holds it
    std::array<Cell, video_cols * video_max_rows> copy_{};
    int copy_rows_ = 25;
    int copy_cursor_row_ = 0;
    int copy_cursor_col_ = 0;
    bool copy_cursor_visible_ = false;
    TerminalImage image_;
    bool box_shown_ = false;  // a text box stands over the screen until the next key
    ShownTextBox box_;
    std::string out_;
    long long last_present_ms_ = 0;
    TerminalConsole console_;
};

}  // namespace velk
