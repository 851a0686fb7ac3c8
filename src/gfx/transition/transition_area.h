#pragma once
#include "gfx/frame/frame.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace zelk::gfx {

// One frame's origin of a rectangle that several frames share (the sources, the mask
// or map, and the destination of a transition copy).
struct FrameOrigin {
    const Frame* frame;
    int32_t x, y;
};

// Clips a w × h rectangle so that it lies inside every frame, moving all origins
// together: a negative origin moves every origin by the same amount and shrinks the
// size, then the size is cut to what each frame holds from its origin.  The sums are
// formed in 64 bits so that far-off origins cannot wrap around into the frames.  w or h
// may end up 0 or negative (nothing to do).
inline void clipToFrames(std::initializer_list<FrameOrigin*> origins, int32_t& w, int32_t& h) {
    int64_t cw = w, ch = h, shiftX = 0, shiftY = 0;
    for (const FrameOrigin* o : origins) {
        shiftX = std::max(shiftX, -static_cast<int64_t>(o->x));
        shiftY = std::max(shiftY, -static_cast<int64_t>(o->y));
    }
    cw -= shiftX;
    ch -= shiftY;
    for (const FrameOrigin* o : origins) {
        const int64_t x = o->x + shiftX, y = o->y + shiftY;
        cw = std::min(cw, o->frame->width - x);
        ch = std::min(ch, o->frame->height - y);
    }
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (FrameOrigin* o : origins) {
        o->x = narrow(o->x + shiftX);
        o->y = narrow(o->y + shiftY);
    }
    w = narrow(cw);
    h = narrow(ch);
}

// a + b as the 32-bit corner a change notification takes (wrapping like the script's
// own integer arithmetic rather than overflowing).
inline int32_t cornerOf(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The byte a mask or map frame holds at (x, y): the index of an 8-bit frame, the low
// (blue) byte of a 32-bit one.  The caller keeps (x, y) inside the frame.
inline uint8_t ruleByte(const Frame& f, int32_t x, int32_t y) {
    return f.depth == 8 ? f.row(y)[x] : static_cast<uint8_t>(f.row32(y)[x]);
}

} // namespace zelk::gfx
