/*
 * Reads and writes the alpha plane as runs. Each run is an 8-bit alpha value followed by a code of
 * the run length plus one, so writer and reader agree on the layout.
 */
#include "picture/fd_alpha_plane.h"

#include "picture/picture_bits_writer.h"

#include <algorithm>

namespace zelk::picture {

bool readAlphaPlane(PictureBitReader& in, uint32_t* pixels, int64_t count) {
    int64_t i = 0;
    while (i < count) {
        uint32_t alpha = in.readBits(8);
        // readCode gives at least 2 on an intact stream, so each run covers at least one pixel and
        // the loop always advances.
        int64_t run = static_cast<int64_t>(in.readCode()) - 1;
        if (in.overran()) return false;
        int64_t end = std::min(count, i + run);
        for (; i < end; ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | alpha << 24;
    }
    return true;
}

void writeAlphaPlane(PictureBitWriter& out, const uint32_t* pixels, int64_t count) {
    int64_t i = 0;
    while (i < count) {
        uint32_t alpha = pixels[i] >> 24;
        int64_t end = i + 1;
        while (end < count && pixels[end] >> 24 == alpha)
            ++end;
        out.writeBits(alpha, 8);
        // The length is stored plus one because codes cannot go below 2: a run of 3 is written as
        // code 4.
        out.writeCode(static_cast<uint32_t>(end - i + 1));
        i = end;
    }
}

} // namespace zelk::picture
