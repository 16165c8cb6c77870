// A small program of the project's own that draws through the screen-and-keyboard seam on the
// real terminal and shows the BIOS scan codes it reads, for the end-to-end tests of the
// terminal and for trying a terminal's keys by hand.
//
//   velk_keytest [--plain] [--keys N] [--before N] [--message TEXT] [--after-draw TEXT]
//                [--run COMMAND] [--busy MS] [--abort] [--line] [--show-cursor]
//
// --message writes TEXT through the console before anything is drawn; --before reads N keys
// before drawing and writes their codes through the console; --plain starts the screen
// without row detection; --after-draw writes TEXT through the console once the screen is
// drawn; --run runs COMMAND through the command interpreter once the screen is drawn;
// --busy writes "busy", works MS milliseconds without waiting for anything, then writes
// "done"; --abort ends the program with abort() once the screen is shown; --line asks for a typed
// line after the keys. The program ends after N keys (--keys),
// or else at Esc; the cursor stays hidden unless --show-cursor.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/host/host_dos.h"
#include "platform/screen.h"
#include "platform/terminal/terminal_video.h"
#include "state/program.h"

namespace {

using namespace velk;

struct Options {
    bool plain = false;
    int keys = -1;
    int before = 0;
    const char* message = nullptr;
    const char* after_draw = nullptr;
    const char* command = nullptr;
    int busy_ms = 0;
    bool abort = false;
    bool line = false;
    bool show_cursor = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool has_value = i + 1 < argc;
        if (std::strcmp(a, "--plain") == 0) {
            o.plain = true;
        } else if (std::strcmp(a, "--abort") == 0) {
            o.abort = true;
        } else if (std::strcmp(a, "--busy") == 0 && has_value) {
            o.busy_ms = std::atoi(argv[++i]);
        } else if (std::strcmp(a, "--run") == 0 && has_value) {
            o.command = argv[++i];
        } else if (std::strcmp(a, "--line") == 0) {
            o.line = true;
        } else if (std::strcmp(a, "--show-cursor") == 0) {
            o.show_cursor = true;
        } else if (std::strcmp(a, "--keys") == 0 && has_value) {
            o.keys = std::atoi(argv[++i]);
        } else if (std::strcmp(a, "--before") == 0 && has_value) {
            o.before = std::atoi(argv[++i]);
        } else if (std::strcmp(a, "--message") == 0 && has_value) {
            o.message = argv[++i];
        } else if (std::strcmp(a, "--after-draw") == 0 && has_value) {
            o.after_draw = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// Console output as DOS standard output writes it: every line end as CR LF.
void write_console(Video& video, const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') out.push_back('\r');
        out.push_back(*c);
    }
    video.console().write(out.data(), out.size());
}

// The fixed part of the screen: title, detected rows, colour samples, glyphs, a box.
void draw_screen(Platform& p, int last_row) {
    set_cursor(p, 0, 0);
    put_chars(p, ' ', 80, 0x1F);
    put_text_centered(p, 0, 80, 1, 0x1F, "velk_keytest: scan codes");
    char text[81];
    std::snprintf(text, sizeof text, "rows %d", last_row + 1);
    set_cursor(p, 1, 0);
    put_text(p, 1, 0x07, text);
    // Every foreground on black, then every background with white, from column 10.
    for (int i = 0; i < 16; ++i) {
        set_cursor(p, 1, 10 + i);
        put_chars(p, 'A' + i, 1, i);
    }
    for (int i = 0; i < 8; ++i) {
        set_cursor(p, 1, 30 + i);
        put_chars(p, '0' + i, 1, (i << 4) | 0x0F);
    }
    set_cursor(p, 1, 40);
    put_text(p, 0, 0x8E, "blink");
    static const char glyphs[] =
        "\x01\x02\x03\x0f\x10\x1f\x7f\xb3\xc4\xcd\xd1\xda\xbf\xc0\xd9\xdb\xb0";
    set_cursor(p, 2, 0);
    put_text(p, 0, 0x0E, glyphs);
    draw_box(p, 3, 0, 8, 39, 0x17, 0x1F);
    set_cursor(p, 4, 2);
    put_text(p, 1, 0x1E, "last key:");
    // The bottom row stays in the start-up attribute.
    set_cursor(p, last_row, 0);
    put_text(p, 1, 0x70, "the bottom row");
}

// Shows one key: its code in the box, and the history scrolling up in rows 10 to 20.
void show_key(Platform& p, int scan, int count) {
    char text[40];
    std::snprintf(text, sizeof text, "%3d (key %d)  ", scan, count);
    set_cursor(p, 4, 12);
    put_text(p, 1, 0x1F, text);
    scroll_window(p, 10, 0, 20, 19, 1, scroll_up, 0x02);
    std::snprintf(text, sizeof text, "scan %d", scan);
    set_cursor(p, 20, 0);
    put_text(p, 0, 0x0A, text);
}

int run(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: velk_keytest [--plain] [--keys N] [--before N] [--message TEXT] "
                     "[--after-draw TEXT] [--run COMMAND] [--busy MS] [--abort] [--line] "
                     "[--show-cursor]\n");
        return 2;
    }
    TerminalVideo video;
    HostDos dos(video.console());
    Platform p(video, dos);
    if (o.message != nullptr) {
        write_console(video, o.message);
        write_console(video, "\n");
    }
    for (int i = 0; i < o.before; ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "before %d\n", read_key(p));
        write_console(video, text);
    }
    // The plain start-up has no row detection: 25 rows, 24 on a 24-row terminal.
    const int last_row = o.plain ? (video_init_plain(p), p.video.rows() - 1) : video_init_full(p);
    const uint16_t shape = o.show_cursor ? p.video.cursor_shape : hide_cursor(p);
    draw_screen(p, last_row);
    if (o.after_draw != nullptr) write_console(video, o.after_draw);
    if (o.command != nullptr) dos.run_command(o.command);
    if (o.busy_ms > 0) {
        set_cursor(p, 22, 0);
        put_text(p, 1, 0x0F, "busy");
        std::this_thread::sleep_for(std::chrono::milliseconds(o.busy_ms));
        set_cursor(p, 23, 0);
        put_text(p, 1, 0x0F, "done");
    }
    if (o.abort) {
        video.present();
        std::abort();
    }
    for (int count = 1; o.keys < 0 || count <= o.keys; ++count) {
        const int scan = read_key(p);
        show_key(p, scan, count);
        if (o.keys < 0 && scan == 1) break;
    }
    if (o.line) {
        set_cursor(p, 22, 0);
        put_text(p, 1, 0x07, "line: ");
        char line[21];
        if (video.console().read_line(line, 20)) {
            set_cursor(p, 23, 0);
            put_text(p, 1, 0x07, "typed [");
            put_text(p, 1, 0x07, line);
            put_text(p, 1, 0x07, "]");
        } else {
            set_cursor(p, 23, 0);
            put_text(p, 1, 0x07, "refused");
        }
    }
    set_cursor_shape(p, shape);
    set_cursor(p, 21, 0);
    video.finish();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const velk::ProgramExit& exit) {
        return exit.code;
    }
}
