// The platform subsystem's program-wide state and its two seams. One Platform lives in the
// program state; main builds it over the terminal and the host filesystem, tests over the
// in-memory implementations.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/video.h"

namespace velk {

struct Platform {
    Video& video;
    Dos& dos;

    // Set by the video start-up and only read afterwards.
    int16_t video_mode = 3;
    int16_t screen_cols = 80;
    uint16_t video_segment = 0xB800;
    int16_t saved_attr = 7;

    Platform(Video& v, Dos& d) : video(v), dos(d) {}
};

}  // namespace velk
