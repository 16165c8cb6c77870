// Feeds arbitrary bytes to the key decoder in arbitrary chunks and pauses, as a terminal
// might send them: one step must never take more bytes than it has, a step that is not
// waiting for more must take at least one, nothing may wait once the silence has lasted,
// and every key must carry a scan code, but a character outside ASCII, which is scan code 0
// with its code page 437 code (80h and above) or 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/key_decoder.h"

namespace {

bool bad_key(const velk::BiosKey& key) { return key.scan == 0 && key.ch != 0 && key.ch < 0x80; }

void check_steps(const uint8_t* data, std::size_t size) {
    for (bool timed_out : {false, true}) {
        std::size_t at = 0;
        while (at < size) {
            const velk::DecodeStep step = velk::decode_key(data + at, size - at, timed_out);
            if (step.incomplete) {
                if (timed_out) std::abort();
                break;
            }
            if (step.used < 1 || step.used > size - at) std::abort();
            if (step.key && bad_key(step.value)) std::abort();
            at += step.used;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    check_steps(data, size);
    // Each chunk: one byte of length (low nibble + 1) and pause (high nibble x 4 ms), then
    // that many bytes.
    velk::KeyDecoder decoder;
    velk::BiosKey key;
    int64_t now = 0;
    for (std::size_t i = 0; i < size;) {
        const uint8_t control = data[i++];
        std::size_t length = (control & 0x0F) + 1u;
        if (length > size - i) length = size - i;
        std::size_t fed = 0;
        while (fed < length) {
            fed += decoder.feed(data + i + fed, length - fed, now);
            while (decoder.next(now, key))
                if (bad_key(key)) std::abort();
        }
        i += length;
        now += (control >> 4) * 4;
        while (decoder.next(now, key))
            if (bad_key(key)) std::abort();
    }
    now += velk::lone_escape_ms;
    while (decoder.next(now, key))
        if (bad_key(key)) std::abort();
    if (decoder.wait_ms(now) != -1) std::abort();
    return 0;
}
