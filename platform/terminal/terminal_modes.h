// The controlling terminal's modes: opening it, raw input, full-screen mode (autowrap off,
// application keypad, the cursor's visibility), and giving the terminal back its modes at a
// normal end, before another program runs, and from the signal handlers (terminating
// signals, crashes, stop and continue, a changed window size). The original modes live in
// the one static record that the handlers share; everything here is safe to call from them.
#pragma once

namespace velk::terminal {

// Opens /dev/tty and records its modes; false when the process has no terminal.
bool open_terminal();
int terminal_fd();
// The terminal's size; false when it cannot be told.
bool terminal_size(int& cols, int& rows);

// Raw input: no echo, no line editing, no flow control; of the keys only Ctrl-C and Ctrl-Z
// make signals (SIGINT, SIGTSTP).
void enter_raw_input();
// Raw input with output post-processing off, autowrap off, application keypad on, the
// cursor's visibility; `clear` also clears the terminal once (in black, or without colour
// on a monochrome screen).
void enter_full_screen(bool clear);
bool full_screen();
// Gives the terminal back its original modes, attributes reset, autowrap on, normal keypad,
// the cursor shown. With `line_end`, a CR LF follows where the cursor stands.
void leave_terminal(bool line_end);

// The screen's cursor (where a line end goes when leaving) and whether it is hidden, kept for
// the handlers.
void note_cursor(int row, int col, bool hidden);
// The screen's last row (where a stop leaves the cursor) and whether it has no colours.
void note_layout(int last_row, bool monochrome);

// Installs the handlers for every signal whose default ends the process, the crashes,
// SIGTSTP, SIGCONT and SIGWINCH, and ignores SIGPIPE and SIGXFSZ. A handler's writes to a
// terminal that takes no output give up after a short while.
void install_signal_handlers();
// Readable after SIGWINCH or SIGCONT, to wake a wait for a key; -1 before the handlers exist.
int wake_fd();
// True once after SIGWINCH or SIGCONT: the whole screen must be painted again.
bool take_repaint_request();

// Drops what was typed but not yet read.
void discard_input();
// Milliseconds of a steady clock.
long long now_ms();

// Writes all bytes to the terminal, waiting for it to take them (in a handler, only for a
// short while).
void write_terminal(const char* bytes, unsigned long length);

}  // namespace velk::terminal
