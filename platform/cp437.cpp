// The code page 437 glyph table and its UTF-8 forms, built once from the code points.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velk {
namespace {

// clang-format off
constexpr std::array<char16_t, 256> glyphs = {
    // 00h-0Fh: 00h is a blank, the others the graphic glyphs of the control codes
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
    // 10h-1Fh
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
    // 20h-7Fh: ASCII, 7Fh the house
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',
    // 80h-FFh
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

// B3h to DAh, the frame lines, in the DEC line-drawing set: x vertical, q horizontal, l m k j
// the corners, t u the tees to the right and left, w v down and up, n the cross.
constexpr char line_letters[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
constexpr uint8_t first_line_code = 0xB3;
constexpr uint8_t last_line_code = 0xDA;

// Every code as one ASCII character (the frame lines too, though they go out as line drawing).
constexpr char ascii_glyphs[257] =
    " oo****.#o#MFdd*><|!PS-|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>"
    ":%#|++++++|+++++++++-++++++++=+++++++++++++##||#"
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
// clang-format on

static_assert(sizeof line_letters == last_line_code - first_line_code + 2);
static_assert(sizeof ascii_glyphs == 257);

// Each glyph's UTF-8 form: up to three bytes and the length.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> length{};
    // (code point, code) sorted by code point for the way back; 00h is left out.
    std::array<std::pair<char32_t, uint8_t>, 255> reverse{};

    Utf8Table() {
        for (int code = 0; code < 256; ++code) {
            const char32_t cp = glyphs[code];
            auto& b = bytes[code];
            if (cp < 0x80) {
                b[0] = static_cast<char>(cp);
                length[code] = 1;
            } else if (cp < 0x800) {
                b[0] = static_cast<char>(0xC0 | (cp >> 6));
                b[1] = static_cast<char>(0x80 | (cp & 0x3F));
                length[code] = 2;
            } else {
                b[0] = static_cast<char>(0xE0 | (cp >> 12));
                b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                b[2] = static_cast<char>(0x80 | (cp & 0x3F));
                length[code] = 3;
            }
            if (code > 0) reverse[code - 1] = {cp, static_cast<uint8_t>(code)};
        }
        std::sort(reverse.begin(), reverse.end());
    }
};

const Utf8Table& table() {
    static const Utf8Table t;
    return t;
}

}  // namespace

char32_t cp437_code_point(uint8_t code) { return glyphs[code]; }

std::string_view cp437_utf8(uint8_t code) {
    const Utf8Table& t = table();
    return {t.bytes[code].data(), t.length[code]};
}

char cp437_line_drawing(uint8_t code) {
    if (code < first_line_code || code > last_line_code) return 0;
    return line_letters[code - first_line_code];
}

char cp437_ascii(uint8_t code) { return ascii_glyphs[code]; }

int cp437_from_code_point(char32_t code_point) {
    const auto& r = table().reverse;
    const auto it =
        std::lower_bound(r.begin(), r.end(), std::pair<char32_t, uint8_t>{code_point, 0});
    if (it == r.end() || it->first != code_point) return -1;
    return it->second;
}

}  // namespace velk
