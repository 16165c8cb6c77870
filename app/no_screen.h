// The screen and keyboard of a run that has neither (velk --listing): a video memory that
// nobody sees, no keys, and a console on standard error, so that the program's messages
// reach the user while standard output carries the listing. No terminal is opened.
#pragma once

#include "platform/video.h"

namespace velk {

// Console output on standard error with Linux line ends; no line can be typed.
class ErrorConsole : public Console {
public:
    void write(const char* text, std::size_t length) override;
    bool read_line(char* buffer, std::size_t limit) override;
};

class NoScreenVideo : public Video {
public:
    AdapterInfo adapter() override { return AdapterInfo{}; }
    // Never waited on: the run reads no key. Esc, should anything ask.
    int read_key() override;
    void discard_typeahead() override {}
    // Nobody would see a box; the run asks no key that would close one.
    void show_text_box(const TextBox&) override {}
    Console& console() override { return console_; }

private:
    ErrorConsole console_;
};

}  // namespace velk
