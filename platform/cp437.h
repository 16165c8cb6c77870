// Code page 437, the DOS character set, as a terminal shows it: every one of the 256 codes as its
// graphic glyph in UTF-8, the control codes included (00h is a blank), and the way back from a
// glyph to its code for anything that reads a terminal's screen. For a terminal whose character set
// is not UTF-8: the frame lines as letters of the DEC line-drawing set (double lines as single) and
// every other glyph as an ASCII look-alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace velk {

// The Unicode code point of a code page 437 code's glyph (00h gives a space).
char32_t cp437_code_point(uint8_t code);
// The glyph's UTF-8 bytes (1 to 3).
std::string_view cp437_utf8(uint8_t code);
// The code whose glyph is `code_point`, or -1 when no code has it. U+0020 gives 20h.
int cp437_from_code_point(char32_t code_point);
// The DEC line-drawing letter that shows a frame-line code (B3h to DAh), or 0 for another code.
char cp437_line_drawing(uint8_t code);
// A printable ASCII character that looks like the glyph (20h to 7Eh).
char cp437_ascii(uint8_t code);

}  // namespace velk
