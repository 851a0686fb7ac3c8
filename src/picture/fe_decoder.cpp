/*
 * Decodes the FE colour stream much as FD does. The symbol comes from the adaptive FeSymbolOrder,
 * which is reordered on every step, so the encoder must make the same moves in the same order.
 * Predicted pixels use a plain, left-gradient or up-gradient reference from 40 neighbours. Copies
 * span one pixel, a coded length, or one or two gradient pixels, and a depth-32 picture then reads
 * its alpha plane.
 */
#include "picture/compressed_picture.h"
#include "picture/fd_alpha_plane.h"
#include "picture/fd_runs.h"
#include "picture/fe_format.h"
#include "picture/picture_bits_reader.h"

#include <algorithm>
#include <array>

namespace zelk::picture {

bool decodePictureFe(int32_t width, int32_t height, int32_t depth, const uint8_t* stream,
                     size_t size, uint32_t* out) {
    const int64_t total = static_cast<int64_t>(width) * height;
    const int64_t bufferSize = total + kPictureSparePixels;
    std::array<int64_t, kFeNeighbourCount> offsets;
    for (int n = 0; n < kFeNeighbourCount; ++n)
        offsets[n] = neighbourOffset(kFeNeighbours[n], width);

    PictureBitReader in(stream, size);
    FeSymbolOrder order;
    int64_t i = 0;
    while (i < total) {
        // k is checked before take because take indexes the order table directly.
        uint32_t k = in.readCode() - 2;
        if (k >= kFeSymbolCount) return false;
        int s = order.take(k);

        // Symbols stop at 162, so this covers all three predicted families.
        if (s >= kFeFirstPredicted) {
            int32_t dr = in.readDelta();
            int32_t dg = in.readDelta();
            int32_t db = in.readDelta();
            if (in.overran()) return false;
            uint32_t reference;
            if (s < kFeFirstLeftGradient) {
                int64_t from = i + offsets[s - kFeFirstPredicted];
                // Neighbours one row back up to four columns right can lie ahead of i in a narrow
                // picture, so both bounds are checked against the spare pixels too.
                if (!readsInside(from, from, bufferSize)) return false;
                reference = out[from];
            } else {
                // The neighbour, moved by the step between the pixel's left (or upper)
                // neighbour and that neighbour's own neighbour in the same direction.
                bool left = s < kFeFirstUpGradient;
                int64_t near = offsets[s - (left ? kFeFirstLeftGradient : kFeFirstUpGradient)];
                int64_t step = left ? 1 : width;
                // step is positive, so the lowest read is i - step or i + near - step, and the
                // highest is i - step or i + near.
                int64_t lowest = std::min(i - step, i + near - step);
                int64_t highest = std::max(i - step, i + near);
                if (!readsInside(lowest, highest, bufferSize)) return false;
                // For a left gradient with near = -width, the reference is out[i-1] -
                // out[i-width-1] + out[i-width].
                reference = out[i - step] - out[i + near - step] + out[i + near];
            }
            out[i++] = predictPixel(reference, dr, dg, db);
            continue;
        }
        if (s == kFeLiteral) {
            uint32_t colour = in.readBits(kLiteralBits);
            if (in.overran()) return false;
            out[i++] = colour;
            continue;
        }

        uint32_t g1 = in.readCode();
        uint32_t g2 = in.readCode();
        int64_t source = i + copyVectorOffset(g1, g2, width);
        int64_t length;
        // A copy run takes its length straight from the code, so it is at least 2; a gradient copy
        // reads one bit for a length of 1 or 2.
        if (s == kFeCopyRun)
            length = in.readCode();
        else if (s == kFeSingleCopy)
            length = 1;
        else
            length = 1 + in.readBits(1);
        if (in.overran()) return false;
        length = std::min(length, total - i);

        // The literal has already been handled, so s <= 2 means a copy run or a single copy.
        if (s <= kFeSingleCopy) {
            if (!readsInside(source, source + length - 1, bufferSize)) return false;
            copyRun(out, i, source, length);
        } else {
            // Symbols 3 to 42 select neighbours 0 to 39.
            int64_t near = offsets[s - kFeFirstGradientCopy];
            int64_t lowest = std::min({source, source + near, i + near});
            int64_t highest = std::max({source, source + near, i + near}) + length - 1;
            if (!readsInside(lowest, highest, bufferSize)) return false;
            // feGradientPixel leaves alpha 0, which a depth-32 picture's alpha plane then
            // replaces.
            for (int64_t t = 0; t < length; ++t)
                out[i + t] =
                    feGradientPixel(out[i + t + near], out[source + t + near], out[source + t]);
        }
        i += length;
    }
    if (depth == kAlphaPictureDepth) return readAlphaPlane(in, out, total);
    return true;
}

} // namespace zelk::picture
