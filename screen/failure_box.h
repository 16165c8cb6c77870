// The box that tells a failure: a headline, an optional detail (a name, cut in the middle to
// fit), the reason, and a line that asks for a key, over the middle of the entry list. It
// stays until a key is pressed; that key has no other effect. The caller repairs the screen
// as after the box that came before it.
#pragma once

#include <cstddef>

#include "state/program.h"

namespace velk {

// Columns of text a row of the box holds.
inline constexpr int failure_text_width = 67;

// Shows the box and waits for a key. `detail` may be null.
void show_failure_box(Program& p, const char* headline, const char* detail, const char* reason);

// `text` in at most `width` characters: as it is when it fits, else its two ends with "..."
// between them. Into `out` of `capacity` bytes (at least width + 1).
void cut_in_middle(const char* text, std::size_t width, char* out, std::size_t capacity);

}  // namespace velk
