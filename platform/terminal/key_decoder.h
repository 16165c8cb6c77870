// The keyboard as the BIOS would report it, decoded from a terminal's bytes: the xterm
// (normal and application mode), VT220, rxvt, Linux console and tmux/screen forms of the keys,
// a lone Esc after a short silence, Alt and Ctrl with letters, and the BIOS codes of the
// modified special keys. Pure: bytes and a millisecond clock in, keys out; no terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velk {

// A key as the BIOS keyboard service gives it: scan code and character (0 for none).
struct BiosKey {
    uint8_t scan = 0;
    uint8_t ch = 0;
    bool operator==(const BiosKey&) const = default;
};

// Milliseconds without a further byte after which a pending Esc is the Esc key.
inline constexpr int64_t lone_escape_ms = 25;

// One decoding step over the bytes that have arrived. `used` bytes are consumed; `key` says
// whether they made a key (otherwise they were swallowed). `incomplete`: the bytes are the
// start of a longer form, and nothing is consumed until more arrive or the silence has lasted
// (`timed_out`), after which they are taken as they stand.
struct DecodeStep {
    std::size_t used = 0;
    bool key = false;
    bool incomplete = false;
    BiosKey value;
};
DecodeStep decode_key(const uint8_t* bytes, std::size_t length, bool timed_out);

// The decoder with its pending bytes: feed what the terminal sent, take keys out.
class KeyDecoder {
public:
    // Takes as many bytes as there is room for (see room()) and gives their number.
    std::size_t feed(const uint8_t* bytes, std::size_t length, int64_t now_ms);
    std::size_t room() const { return capacity - count_; }
    // The next key, if one is complete at `now_ms`.
    bool next(int64_t now_ms, BiosKey& key);
    // Milliseconds from `now_ms` until pending bytes time out; -1 when nothing is pending.
    int64_t wait_ms(int64_t now_ms) const;
    void clear();

private:
    static constexpr std::size_t capacity = 64;
    std::array<uint8_t, capacity> pending_{};
    std::size_t count_ = 0;
    int64_t last_byte_ms_ = 0;
    bool skipping_ = false;  // inside an overlong control sequence, dropped to its final byte
};

}  // namespace velk
