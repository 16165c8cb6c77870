// The failure box: framed like the program's questions, in the colours of the help (the
// headline in colour_new, the texts in colour_normal, the frame and the closing line in
// colour_frame), its rows within the list area on every screen height.
#include "screen/failure_box.h"

#include <cstring>

#include "platform/screen.h"

namespace velk {
namespace {

constexpr int box_top = 10;
constexpr int box_left = 5;
constexpr int box_right = 75;
constexpr int text_col = 7;
constexpr char any_key[] = "Press any key to continue.";

void put_row(Program& p, int row, int attr, const char* text) {
    char fitted[failure_text_width + 1];
    cut_in_middle(text, failure_text_width, fitted, sizeof fitted);
    set_cursor(p.platform, row, text_col);
    put_text(p.platform, p.control.bios_output, attr, fitted);
}

}  // namespace

void cut_in_middle(const char* text, std::size_t width, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    if (width + 1 > capacity) width = capacity - 1;
    const std::size_t length = std::strlen(text);
    if (length <= width) {
        std::memcpy(out, text, length + 1);
        return;
    }
    constexpr std::size_t dots = 3;
    const std::size_t room = width > dots ? width - dots : 0;
    const std::size_t head = (room + 1) / 2;
    const std::size_t tail = room - head;
    std::memcpy(out, text, head);
    std::memcpy(out + head, "...", width < dots ? width : dots);
    std::memcpy(out + head + (width < dots ? width : dots), text + length - tail, tail);
    out[width] = '\0';
}

void show_failure_box(Program& p, const char* headline, const char* detail, const char* reason) {
    const ControlState& c = p.control;
    const int lines = detail != nullptr ? 4 : 3;
    const int bottom = box_top + lines + 1;
    draw_box(p.platform, box_top, box_left, bottom, box_right, c.colour_normal, c.colour_frame);
    int row = box_top + 1;
    put_row(p, row++, c.colour_new, headline);
    if (detail != nullptr) put_row(p, row++, c.colour_normal, detail);
    put_row(p, row++, c.colour_normal, reason);
    put_row(p, row, c.colour_frame, any_key);
    read_key(p.platform);
}

}  // namespace velk
