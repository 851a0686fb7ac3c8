#pragma once
#include <cstdint>
#include <cstring>

// The run loops that FD and FE share.  The caller has checked that every index read
// lies inside the buffer.

namespace zelk::picture {

// Copies `length` pixels one by one from `source` on to `at` on.  The source may
// overlap the pixels being written (a source one pixel back repeats that pixel), so
// the copy must go forward one pixel at a time unless the two ranges are apart.
inline void copyRun(uint32_t* buffer, int64_t at, int64_t source, int64_t length) {
    uint32_t* to = buffer + at;
    const uint32_t* from = buffer + source;
    if (source + length <= at) {
        std::memcpy(to, from, static_cast<size_t>(length) * sizeof(uint32_t));
    } else if (source == at - 1) {
        uint32_t colour = *from;
        for (int64_t t = 0; t < length; ++t)
            to[t] = colour;
    } else {
        for (int64_t t = 0; t < length; ++t)
            to[t] = from[t];
    }
}

// FD's gradient run: each pixel is its neighbour at offset k plus the step between the
// matching source pixel and that pixel's neighbour at k, in wrap-around arithmetic.
inline void gradientRun(uint32_t* buffer, int64_t at, int64_t source, int64_t k, int64_t length) {
    for (int64_t t = 0; t < length; ++t)
        buffer[at + t] = buffer[at + t + k] + buffer[source + t] - buffer[source + t + k];
}

} // namespace zelk::picture
