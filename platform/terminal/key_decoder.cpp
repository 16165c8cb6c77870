// The key decoder: one table for the keys that arrive as single bytes, one for the special
// keys' plain, Shift, Ctrl and Alt codes, and tables from the final bytes of the terminals'
// escape sequences to the special keys. Anything else that starts like a sequence is taken
// whole and dropped, so no stray letters reach the program.
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace velk {
namespace {

constexpr uint8_t esc = 0x1B;

// Scan codes of the main keyboard's characters (US layout), 0 where no key types it.
constexpr std::array<uint8_t, 128> char_scan = [] {
    std::array<uint8_t, 128> t{};
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const uint8_t first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != 0; ++i) {
            t[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
            t[static_cast<uint8_t>(rows[r][i] + 32)] = static_cast<uint8_t>(first[r] + i);
        }
    const char* plain = "1234567890-=";
    const char* shifted = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i) {
        t[static_cast<uint8_t>(plain[i])] = static_cast<uint8_t>(2 + i);
        t[static_cast<uint8_t>(shifted[i])] = static_cast<uint8_t>(2 + i);
    }
    const struct {
        const char* chars;
        uint8_t scan;
    } others[] = {{"[{", 26},  {"]}", 27}, {";:", 39}, {"'\"", 40}, {"`~", 41},
                  {"\\|", 43}, {",<", 51}, {".>", 52}, {"/?", 53},  {" ", 57}};
    for (const auto& o : others)
        for (int i = 0; o.chars[i] != 0; ++i) t[static_cast<uint8_t>(o.chars[i])] = o.scan;
    return t;
}();

// A byte on its own: characters, Backspace, Tab, Enter, Esc and Ctrl with a letter.
bool byte_key(uint8_t b, BiosKey& key) {
    if (b == 0x08 || b == 0x7F) {
        key = {14, 0x08};
    } else if (b == 0x09) {
        key = {15, 0x09};
    } else if (b == 0x0D) {
        key = {28, 0x0D};
    } else if (b == esc) {
        key = {1, esc};
    } else if (b >= 0x01 && b <= 0x1A) {
        key = {char_scan['A' + b - 1], b};
    } else if (b >= 0x20 && b < 0x7F) {
        key = {char_scan[b], b};
    } else {
        return false;
    }
    return true;
}

// The same key with Alt held: the digit row has codes of its own (120-131), Tab 165, and
// every key gives no character.
BiosKey with_alt(BiosKey key) {
    if (key.scan >= 2 && key.scan <= 13) return {static_cast<uint8_t>(key.scan + 118), 0};
    if (key.scan == 15) return {165, 0};
    return {key.scan, 0};
}

// clang-format off
enum Special : uint8_t {
    up, down, left, right, home, end, page_up, page_down, insert, del, centre,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, none = 0xFF
};
// clang-format on
enum Modifier : uint8_t { plain, shift, ctrl, alt };

// BIOS codes of the special keys: plain, Shift, Ctrl, Alt (0: the BIOS gives no key).
// clang-format off
constexpr uint8_t special_codes[][4] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},  {76, 76, 143, 0},    {59, 84, 94, 104},
    {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},
    {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},
    {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
};
// clang-format on

// The xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8) as the one the BIOS
// honours first: Alt, then Ctrl, then Shift.
Modifier modifier_of(int param) {
    const int bits = param - 1;
    if (bits & (2 | 8)) return alt;
    if (bits & 4) return ctrl;
    if (bits & 1) return shift;
    return plain;
}

bool special_key(Special s, Modifier m, BiosKey& key) {
    if (s == none) return false;
    const uint8_t scan = special_codes[s][m];
    if (scan == 0) return false;
    key = {scan, 0};
    return true;
}

// Final bytes of CSI and SS3 sequences that name a special key by letter.
Special letter_special(uint8_t final) {
    switch (final) {
        case 'A': return up;
        case 'B': return down;
        case 'C': return right;
        case 'D': return left;
        case 'H': return home;
        case 'F': return end;
        case 'E': return centre;
        case 'P': return f1;
        case 'Q': return f2;
        case 'R': return f3;
        case 'S': return f4;
        default: return none;
    }
}

// CSI n ~ (xterm, VT220, rxvt, Linux console, tmux/screen); rxvt's shifted F3-F10 too.
struct TildeEntry {
    uint8_t number;
    Special key;
    Modifier modifier;
};
// clang-format off
constexpr TildeEntry tilde_keys[] = {
    {1, home, plain},   {2, insert, plain}, {3, del, plain},    {4, end, plain},
    {5, page_up, plain}, {6, page_down, plain}, {7, home, plain}, {8, end, plain},
    {11, f1, plain},    {12, f2, plain},    {13, f3, plain},    {14, f4, plain},
    {15, f5, plain},    {17, f6, plain},    {18, f7, plain},    {19, f8, plain},
    {20, f9, plain},    {21, f10, plain},   {23, f11, plain},   {24, f12, plain},
    {25, f3, shift},    {26, f4, shift},    {28, f5, shift},    {29, f6, shift},
    {31, f7, shift},    {32, f8, shift},    {33, f9, shift},    {34, f10, shift},
};
// clang-format on

// SS3 keys of the application keypad, with the characters they type.
struct KeypadEntry {
    uint8_t final;
    BiosKey key;
};
// clang-format off
constexpr KeypadEntry keypad_keys[] = {
    {'p', {82, '0'}}, {'q', {79, '1'}}, {'r', {80, '2'}}, {'s', {81, '3'}}, {'t', {75, '4'}},
    {'u', {76, '5'}}, {'v', {77, '6'}}, {'w', {71, '7'}}, {'x', {72, '8'}}, {'y', {73, '9'}},
    {'n', {83, '.'}}, {'k', {78, '+'}}, {'m', {74, '-'}}, {'j', {55, '*'}}, {'o', {53, '/'}},
    {'M', {28, 0x0D}},
};
// clang-format on

// A key given by its character code with modifiers (CSI code;m u and CSI 27;m;code ~).
bool coded_key(int code, int param, BiosKey& key) {
    if (code < 0 || code > 0x7F || !byte_key(static_cast<uint8_t>(code), key)) return false;
    const Modifier m = modifier_of(param);
    if (m == alt) {
        key = with_alt(key);
    } else if (m == ctrl && code >= 0x40) {
        key.ch = static_cast<uint8_t>(code & 0x1F);
    }
    return true;
}

constexpr int max_params = 4;

struct Params {
    int value[max_params] = {};
    int count = 0;
    bool plain_numbers = true;  // only digits and ';'
};

// The special key or character a complete CSI or SS3 sequence stands for.
bool sequence_key(bool ss3, const Params& p, uint8_t final, BiosKey& key) {
    if (!p.plain_numbers) return false;
    const int n = p.count;
    const int* v = p.value;
    if (ss3) {
        // Keypad and arrows; a modifier may come as ESC O 1;m X or ESC O m X.
        const int param = n == 2 ? v[1] : n == 1 ? v[0] : 1;
        if (n > 2) return false;
        if (param == 1)
            for (const auto& k : keypad_keys)
                if (k.final == final) {
                    key = k.key;
                    return true;
                }
        if (n == 0 && final >= 'a' && final <= 'd')  // rxvt: Ctrl with the arrows
            return special_key(final == 'a'   ? up
                               : final == 'b' ? down
                               : final == 'c' ? right
                                              : left,
                               ctrl, key);
        return special_key(letter_special(final), modifier_of(param), key);
    }
    switch (final) {
        case '~':
        case '$':
        case '^':
        case '@': {
            if (n == 3 && v[0] == 27 && final == '~') return coded_key(v[2], v[1], key);
            if (n < 1 || n > 2) return false;
            Modifier m = final == '$' ? shift : final == '~' ? plain : ctrl;
            if (n == 2) {
                if (final != '~') return false;
                m = modifier_of(v[1]);
            }
            for (const auto& t : tilde_keys)
                if (t.number == v[0])
                    return special_key(t.key, m > t.modifier ? m : t.modifier, key);
            return false;
        }
        case 'u':
            if (n < 1 || n > 2) return false;
            return coded_key(v[0], n == 2 ? v[1] : 1, key);
        case 'Z':
            if (n != 0) return false;
            key = {15, 0};  // Shift+Tab
            return true;
        case 'a':
        case 'b':
        case 'c':
        case 'd':  // rxvt: Shift with the arrows
            if (n != 0) return false;
            return special_key(final == 'a'   ? up
                               : final == 'b' ? down
                               : final == 'c' ? right
                                              : left,
                               shift, key);
        default:
            if (n == 0 || (n == 1 && v[0] == 1))
                return special_key(letter_special(final), plain, key);
            if (n == 2 && v[0] == 1)
                return special_key(letter_special(final), modifier_of(v[1]), key);
            return false;
    }
}

// The length of a UTF-8 sequence from its first byte (1 for anything that is not a lead).
std::size_t utf8_length(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 1;
}

// Bytes of a character outside ASCII: swallowed whole.
DecodeStep swallow_utf8(const uint8_t* bytes, std::size_t length, bool timed_out) {
    const std::size_t want = utf8_length(bytes[0]);
    std::size_t have = 1;
    while (have < want && have < length && (bytes[have] & 0xC0) == 0x80) ++have;
    if (have < want && have == length && !timed_out) return {0, false, true, {}};
    return {have, false, false, {}};
}

// A character outside ASCII: a key of scan code 0, as the PC gives for a character typed on
// the keypad with Alt, carrying its code page 437 code (0 when the code page has none), so
// that line input can refuse a name it cannot take instead of dropping the letter.
DecodeStep character_key(const uint8_t* bytes, std::size_t length, bool timed_out) {
    DecodeStep step = swallow_utf8(bytes, length, timed_out);
    if (step.incomplete) return step;
    const std::size_t want = utf8_length(bytes[0]);
    if (want == 1 || step.used != want) return step;  // not a whole character: no key
    char32_t code_point = bytes[0] & (want == 2 ? 0x1F : want == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < want; ++i) code_point = (code_point << 6) | (bytes[i] & 0x3F);
    const int code = cp437_from_code_point(code_point);
    step.key = true;
    step.value = {0, static_cast<uint8_t>(code >= 0x80 ? code : 0)};
    return step;
}

// A control sequence after ESC [ or ESC O, starting at `start` (the byte after the
// introducer). Returns the step with `used` counted from the ESC.
DecodeStep decode_sequence(const uint8_t* bytes, std::size_t length, std::size_t start, bool ss3,
                           bool timed_out) {
    Params p;
    bool in_number = false;
    for (std::size_t i = start; i < length; ++i) {
        const uint8_t b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (!in_number) {
                if (p.count == max_params) {
                    p.plain_numbers = false;
                } else {
                    ++p.count;
                }
                in_number = true;
            }
            if (p.count <= max_params && p.plain_numbers) {
                int& v = p.value[p.count - 1];
                v = std::min(v * 10 + (b - '0'), 100000);
            }
        } else if (b == ';') {
            if (!in_number) {
                if (p.count == max_params) {
                    p.plain_numbers = false;
                } else {
                    p.value[p.count++] = 1;  // an empty parameter counts as its default
                }
            }
            in_number = false;
        } else if (b >= 0x30 && b <= 0x3F) {
            p.plain_numbers = false;  // private markers, sub-parameters
        } else if (b == '$' && !ss3 && p.count == 1 && p.plain_numbers) {
            BiosKey key;
            const bool ok = sequence_key(false, p, b, key);  // rxvt: Shift with a key
            return {i + 1, ok, false, key};
        } else if (b >= 0x20 && b <= 0x2F) {
            p.plain_numbers = false;  // intermediates
        } else if (b >= 0x40 && b <= 0x7E) {
            if (!in_number && p.count > 0 && bytes[i - 1] == ';') {
                if (p.count == max_params) {
                    p.plain_numbers = false;
                } else {
                    p.value[p.count++] = 1;
                }
            }
            BiosKey key;
            const bool ok = sequence_key(ss3, p, b, key);
            return {i + 1, ok, false, key};
        } else {
            return {i, false, false, {}};  // broken off by a control byte: drop what came
        }
    }
    if (!timed_out) return {0, false, true, {}};
    return {length, false, false, {}};
}

}  // namespace

DecodeStep decode_key(const uint8_t* bytes, std::size_t length, bool timed_out) {
    if (length == 0) return {0, false, true, {}};
    const uint8_t b = bytes[0];
    BiosKey key;
    if (b != esc) {
        if (b >= 0x80) return character_key(bytes, length, timed_out);
        if (byte_key(b, key)) return {1, true, false, key};
        return {1, false, false, {}};
    }
    if (length == 1) {
        if (!timed_out) return {0, false, true, {}};
        return {1, true, false, {1, esc}};
    }
    const uint8_t next = bytes[1];
    if (next == '[') {
        if (length == 2) {
            if (!timed_out) return {0, false, true, {}};
            return {2, true, false, with_alt({char_scan['['], 0})};
        }
        if (bytes[2] == '[') {  // Linux console: ESC [ [ A..E are F1..F5
            if (length == 3) {
                if (!timed_out) return {0, false, true, {}};
                return {3, false, false, {}};
            }
            const uint8_t f = bytes[3];
            if (f >= 'A' && f <= 'E')
                return {4, true, false, {static_cast<uint8_t>(59 + f - 'A'), 0}};
            return {f >= 0x20 && f <= 0x7E ? std::size_t{4} : std::size_t{3}, false, false, {}};
        }
        return decode_sequence(bytes, length, 2, false, timed_out);
    }
    if (next == 'O') {
        if (length == 2) {
            if (!timed_out) return {0, false, true, {}};
            return {2, true, false, with_alt({char_scan['O'], 0})};
        }
        return decode_sequence(bytes, length, 2, true, timed_out);
    }
    if (next == esc) {
        // ESC ESC [ ... is rxvt's Alt with a special key; otherwise the first ESC is Esc.
        if (length == 2) {
            if (!timed_out) return {0, false, true, {}};
            return {1, true, false, {1, esc}};
        }
        if (bytes[2] == '[' || bytes[2] == 'O') {
            DecodeStep inner = decode_key(bytes + 1, length - 1, timed_out);
            if (inner.incomplete) return inner;
            inner.used += 1;
            if (inner.key) {
                // Give the Alt code of the special key when it has one.
                for (const auto& row : special_codes)
                    if (row[0] == inner.value.scan || row[1] == inner.value.scan) {
                        if (row[3] == 0) return {inner.used, false, false, {}};
                        inner.value = {row[3], 0};
                        break;
                    }
            }
            return inner;
        }
        return {1, true, false, {1, esc}};
    }
    if (next >= 0x80) {  // Alt with a character outside ASCII: dropped whole
        DecodeStep inner = swallow_utf8(bytes + 1, length - 1, timed_out);
        if (inner.incomplete) return inner;
        return {inner.used + 1, false, false, {}};
    }
    if (byte_key(next, key)) return {2, true, false, with_alt(key)};
    return {2, false, false, {}};
}

std::size_t KeyDecoder::feed(const uint8_t* bytes, std::size_t length, int64_t now_ms) {
    std::size_t taken = 0;
    for (; taken < length && count_ < capacity; ++taken) {
        const uint8_t b = bytes[taken];
        if (skipping_) {
            // The rest of an overlong sequence, up to its final byte or a control byte.
            if (b >= 0x20 && b <= 0x3F) continue;
            skipping_ = false;
            if (b >= 0x40 && b <= 0x7E) continue;
        }
        pending_[count_++] = b;
    }
    if (taken > 0) last_byte_ms_ = now_ms;
    return taken;
}

bool KeyDecoder::next(int64_t now_ms, BiosKey& key) {
    const bool timed_out = now_ms - last_byte_ms_ >= lone_escape_ms;
    while (count_ > 0) {
        const DecodeStep step = decode_key(pending_.data(), count_, timed_out);
        if (step.incomplete) {
            if (count_ < capacity) return false;
            // A sequence longer than the buffer: drop it, and its rest as it comes.
            count_ = 0;
            skipping_ = true;
            return false;
        }
        const std::size_t used = std::max<std::size_t>(step.used, 1);
        std::memmove(pending_.data(), pending_.data() + used, count_ - used);
        count_ -= used;
        if (step.key) {
            key = step.value;
            return true;
        }
    }
    return false;
}

int64_t KeyDecoder::wait_ms(int64_t now_ms) const {
    if (count_ == 0) return -1;
    const int64_t left = last_byte_ms_ + lone_escape_ms - now_ms;
    return left > 0 ? left : 0;
}

void KeyDecoder::clear() {
    count_ = 0;
    skipping_ = false;
}

}  // namespace velk
