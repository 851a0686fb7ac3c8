/*
 * Decodes the FD colour stream into a storage-order buffer. Each step reads a code, maps it
 * through kFdSymbolOfCode, and then makes one literal, one predicted pixel, or a copy or gradient
 * run. Every read is checked before anything is stored. Neighbour offsets are computed once for
 * the width, and a depth-32 picture then reads its alpha plane from the same reader.
 */
#include "picture/compressed_picture.h"
#include "picture/fd_alpha_plane.h"
#include "picture/fd_format.h"
#include "picture/fd_runs.h"
#include "picture/picture_bits_reader.h"

#include <algorithm>
#include <array>

namespace zelk::picture {

bool decodePictureFd(int32_t width, int32_t height, int32_t depth, const uint8_t* stream,
                     size_t size, uint32_t* out) {
    const int64_t total = static_cast<int64_t>(width) * height;
    const int64_t bufferSize = total + kPictureSparePixels;
    std::array<int64_t, kFdNeighbours.size()> offsets;
    for (size_t n = 0; n < offsets.size(); ++n)
        offsets[n] = neighbourOffset(kFdNeighbours[n], width);

    PictureBitReader in(stream, size);
    int64_t i = 0;
    while (i < total) {
        // The subtraction is unsigned, so any value outside the table fails the next check rather
        // than indexing past it.
        uint32_t v = in.readCode() - 2;
        if (v >= kFdCodeCount) return false;
        int s = kFdSymbolOfCode[v];

        if (s >= kFdFirstPredicted && s < kFdFirstGradientRun) {
            // Every FD neighbour lies before the pixel, so only the start can be passed.
            int64_t from = i + offsets[s - kFdFirstPredicted];
            int32_t dr = in.readDelta();
            int32_t dg = in.readDelta();
            int32_t db = in.readDelta();
            // The overrun check comes after all three deltas, so a stream cut short stores no
            // partial pixel.
            if (in.overran() || from < 0) return false;
            out[i++] = predictPixel(out[from], dr, dg, db);
            continue;
        }
        if (s == kFdLiteral) {
            uint32_t colour = in.readBits(kLiteralBits);
            if (in.overran()) return false;
            out[i++] = colour;
            continue;
        }

        // A run: copy vector and length.
        uint32_t g1 = in.readCode();
        uint32_t g2 = in.readCode();
        int64_t length = static_cast<int64_t>(in.readCode()) - 1;
        if (in.overran()) return false;
        // For example, g1 = 3 and g2 = 2 give one row earlier in the same column, an offset of
        // -width.
        int64_t source = i + copyVectorOffset(g1, g2, width);
        // Runs are clipped at the end of the picture, so i never passes total.
        length = std::min(length, total - i);

        if (s == kFdCopyRun) {
            if (!readsInside(source, source + length - 1, bufferSize)) return false;
            copyRun(out, i, source, length);
        } else {
            int64_t k = offsets[s - kFdFirstGradientRun];
            // A gradient run reads out[i+t+k], out[source+t] and out[source+t+k] for t up to
            // length - 1, so the span to check runs from the lowest start to the highest start
            // plus length - 1.
            int64_t lowest = std::min({source, source + k, i + k});
            int64_t highest = std::max({source, source + k, i + k}) + length - 1;
            if (!readsInside(lowest, highest, bufferSize)) return false;
            gradientRun(out, i, source, k, length);
        }
        i += length;
    }
    // The alpha plane is read only after every colour pixel has been decoded.
    if (depth == kAlphaPictureDepth) return readAlphaPlane(in, out, total);
    return true;
}

} // namespace zelk::picture
