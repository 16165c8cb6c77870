// The key decoder over byte strings as each terminal family sends its keys: the BIOS scan
// codes that come out, the lone Esc after its silence, and what is swallowed.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk {
namespace {

// Everything the bytes give when they arrive as fast as the decoder takes them and the
// silence after them has lasted.
std::vector<BiosKey> decode_all(const std::string& bytes) {
    KeyDecoder d;
    std::vector<BiosKey> keys;
    BiosKey key;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (std::size_t fed = 0; fed < bytes.size();) {
        fed += d.feed(data + fed, bytes.size() - fed, 1000);
        while (d.next(1000, key)) keys.push_back(key);
    }
    while (d.next(1000 + lone_escape_ms, key)) keys.push_back(key);
    return keys;
}

std::vector<int> scans(const std::string& bytes) {
    std::vector<int> s;
    for (const BiosKey& k : decode_all(bytes)) s.push_back(k.scan);
    return s;
}

struct Case {
    const char* family;
    const char* bytes;
    int scan;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(scans(c.bytes), std::vector<int>{c.scan})
            << c.family << " " << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, SpecialKeysOfEveryTerminalFamily) {
    expect_cases({
        {"xterm", "\x1b[A", 72},     {"xterm", "\x1b[B", 80},     {"xterm", "\x1b[C", 77},
        {"xterm", "\x1b[D", 75},     {"xterm", "\x1b[H", 71},     {"xterm", "\x1b[F", 79},
        {"xterm", "\x1bOP", 59},     {"xterm", "\x1bOS", 62},     {"xterm", "\x1b[15~", 63},
        {"xterm", "\x1b[17~", 64},   {"xterm", "\x1b[21~", 68},   {"xterm", "\x1b[5~", 73},
        {"xterm", "\x1b[6~", 81},    {"xterm", "\x1b[2~", 82},    {"xterm", "\x1b[3~", 83},
        {"xterm app", "\x1bOA", 72}, {"xterm app", "\x1bOB", 80}, {"xterm app", "\x1bOC", 77},
        {"xterm app", "\x1bOD", 75}, {"xterm app", "\x1bOH", 71}, {"xterm app", "\x1bOF", 79},
        {"vt220", "\x1b[1~", 71},    {"vt220", "\x1b[4~", 79},    {"vt220", "\x1b[11~", 59},
        {"vt220", "\x1b[14~", 62},   {"rxvt", "\x1b[7~", 71},     {"rxvt", "\x1b[8~", 79},
        {"rxvt", "\x1b[12~", 60},    {"linux", "\x1b[[A", 59},    {"linux", "\x1b[[E", 63},
        {"linux", "\x1b[19~", 66},   {"tmux", "\x1bOQ", 60},      {"tmux", "\x1b[20~", 67},
    });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
    expect_cases({
        {"keypad +", "\x1bOk", 78},
        {"keypad -", "\x1bOm", 74},
        {"keypad 8", "\x1bOx", 72},
        {"keypad 2", "\x1bOr", 80},
        {"keypad 4", "\x1bOt", 75},
        {"keypad 6", "\x1bOv", 77},
        {"keypad 7", "\x1bOw", 71},
        {"keypad 1", "\x1bOq", 79},
        {"keypad 9", "\x1bOy", 73},
        {"keypad 3", "\x1bOs", 81},
        {"keypad 0", "\x1bOp", 82},
        {"keypad .", "\x1bOn", 83},
        {"keypad Enter", "\x1bOM", 28},
    });
}

TEST(KeyDecoder, ModifiedSpecialKeysGiveTheBiosCodesOfTheCombination) {
    expect_cases({
        {"Ctrl-Up", "\x1b[1;5A", 141},        {"Alt-Down", "\x1b[1;3B", 160},
        {"Shift-Right", "\x1b[1;2C", 77},     {"Ctrl-Left", "\x1b[1;5D", 115},
        {"Ctrl-Home", "\x1b[1;5H", 119},      {"Ctrl-Alt-End", "\x1b[1;7F", 159},
        {"Ctrl-PgUp", "\x1b[5;5~", 132},      {"Ctrl-PgDn", "\x1b[6;5~", 118},
        {"Alt-Del", "\x1b[3;3~", 163},        {"Ctrl-F1", "\x1b[1;5P", 94},
        {"Shift-F5", "\x1b[15;2~", 88},       {"Alt-F10", "\x1b[21;3~", 113},
        {"old xterm Ctrl-F1", "\x1bO5P", 94}, {"rxvt Shift-Up", "\x1b[a", 72},
        {"rxvt Ctrl-Up", "\x1bOa", 141},      {"rxvt Shift-Ins", "\x1b[2$", 82},
        {"rxvt Ctrl-PgUp", "\x1b[5^", 132},   {"rxvt Alt-Up", "\x1b\x1b[A", 152},
        {"rxvt Shift-F3", "\x1b[25~", 86},    {"Shift-Tab", "\x1b[Z", 15},
    });
}

TEST(KeyDecoder, CharactersCtrlAndAltWithLetters) {
    const struct {
        const char* bytes;
        BiosKey key;
    } cases[] = {
        {"a", {30, 'a'}},
        {"A", {30, 'A'}},
        {"\x01", {30, 0x01}},
        {"\x1b"
         "a",
         {30, 0}},
        {"\x1bQ", {16, 0}},
        {"\x11", {16, 0x11}},
        {"\x03", {46, 0x03}},
        {"\x1a", {44, 0x1A}},
        {"\x0a", {36, 0x0A}},
        {"1", {2, '1'}},
        {"!", {2, '!'}},
        {"0", {11, '0'}},
        {"-", {12, '-'}},
        {"=", {13, '='}},
        {"+", {13, '+'}},
        {"\x7f", {14, 0x08}},
        {"\x08", {14, 0x08}},
        {"\t", {15, 0x09}},
        {"\r", {28, 0x0D}},
        {" ", {57, ' '}},
        {"\x1b"
         "1",
         {120, 0}},
        {"m", {50, 'm'}},
        {"p", {25, 'p'}},
        {"l", {38, 'l'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_all(c.bytes), std::vector<BiosKey>{c.key})
            << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    const struct {
        std::string bytes;
        std::vector<int> scans;
    } cases[] = {
        {"\x1b[99~x", {45}},     // unknown key number
        {"\x1b[?1;2cb", {48}},   // a device's answer
        {"\x1b[200~v", {47}},    // start of a paste
        {"\x1b[12;40Rn", {49}},  // a cursor report
        {"\x1bOzc", {46}},       // unknown SS3 key
        {"\x1b\xc3\xa9"
         "c",
         {46}},                                          // the same with Alt
        {"\x1b[" + std::string(200, '1') + "~d", {32}},  // longer than the decoder holds
        {"\x1b[1;5\x03", {46}},                          // broken off by a control byte
        {std::string("\x1c\x1d\x00z", 4), {44}},         // control bytes that are no key
    };
    for (const auto& c : cases)
        EXPECT_EQ(scans(c.bytes), c.scans) << testing::PrintToString(c.bytes);
}

// A character outside ASCII is a key of scan code 0 with its code page 437 code, or 0 where
// the code page has none; broken UTF-8 gives no key.
TEST(KeyDecoder, CharactersOutsideAsciiAreKeysOfScanCodeZero) {
    const struct {
        std::string bytes;
        std::vector<BiosKey> keys;
    } cases[] = {
        {"\xc3\xa9"
         "c",
         {{0, 0x82}, {46, 'c'}}},        // e acute
        {"\xe2\x96\x91", {{0, 0xB0}}},   // light shade
        {"\xe2\x82\xac", {{0, 0}}},      // the euro sign: not in the code page
        {"\xf0\x9f\x98\x80", {{0, 0}}},  // an emoji
        {"\xe2\x98\xba", {{0, 0}}},      // a glyph of a control code
        {"\xc3"
         "c",
         {{46, 'c'}}},  // a lead byte without its continuation
        {"\xa9"
         "c",
         {{46, 'c'}}},  // a continuation byte alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_all(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, LoneEscCountsOnlyAfterItsSilence) {
    KeyDecoder d;
    BiosKey key;
    const uint8_t esc = 0x1B;
    d.feed(&esc, 1, 100);
    EXPECT_FALSE(d.next(100, key));
    EXPECT_FALSE(d.next(100 + lone_escape_ms - 1, key));
    EXPECT_EQ(d.wait_ms(110), lone_escape_ms - 10);
    ASSERT_TRUE(d.next(100 + lone_escape_ms, key));
    EXPECT_EQ(key, (BiosKey{1, 0x1B}));
    EXPECT_EQ(d.wait_ms(200), -1);

    // The rest of a sequence within the silence completes it; Esc, then a letter after it,
    // are two keys.
    d.feed(&esc, 1, 300);
    const uint8_t rest[] = {'[', 'B'};
    d.feed(rest, 2, 310);
    ASSERT_TRUE(d.next(310, key));
    EXPECT_EQ(key.scan, 80);
    d.feed(&esc, 1, 400);
    EXPECT_FALSE(d.next(410, key));
    ASSERT_TRUE(d.next(430, key));
    EXPECT_EQ(key.scan, 1);
    const uint8_t letter = 'q';
    d.feed(&letter, 1, 440);
    ASSERT_TRUE(d.next(440, key));
    EXPECT_EQ(key, (BiosKey{16, 'q'}));
}

TEST(KeyDecoder, IncompleteIntroducersAfterTheSilence) {
    EXPECT_EQ(decode_all("\x1b["), (std::vector<BiosKey>{{26, 0}}));  // Alt-[
    EXPECT_EQ(decode_all("\x1bO"), (std::vector<BiosKey>{{24, 0}}));  // Alt-O
    EXPECT_EQ(scans("\x1b\x1b"), (std::vector<int>{1, 1}));
    EXPECT_EQ(scans("\x1b[1;5"), std::vector<int>{});
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
    EXPECT_EQ(scans("\x1b[A\x1bOBx\x1b[6~\r"), (std::vector<int>{72, 80, 45, 81, 28}));
}

}  // namespace
}  // namespace velk
