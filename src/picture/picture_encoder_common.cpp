/*
 * Holds helpers that both encoders share. makeEncoderPicture builds the bottom-up colour buffer
 * with the alpha bytes cleared. bestDeltas and copyVectorFor price steps in the bit lengths of the
 * writer's codes, and copyLength and gradientRunLength measure runs in that buffer.
 * PairMatchFinder keeps hash chains of positions added in increasing order, and
 * appendPictureHeader writes the file header.
 */
#include "picture/picture_encoder_common.h"

namespace zelk::picture {

EncoderPicture makeEncoderPicture(const uint32_t* pixels, int32_t width, int32_t height) {
    EncoderPicture p;
    p.width = width;
    p.height = height;
    p.total = static_cast<int64_t>(width) * height;
    // The whole buffer starts at zero, so the spare pixels after the picture stay 0.
    p.colour.assign(static_cast<size_t>(p.total + kPictureSparePixels), 0);
    for (int64_t row = 0; row < height; ++row) {
        // Storage row `row` is taken from source row height-1-row, which turns the picture upside
        // down.
        const uint32_t* from = pixels + (height - 1 - row) * static_cast<int64_t>(width);
        uint32_t* to = p.colour.data() + row * width;
        for (int64_t c = 0; c < width; ++c)
            to[c] = from[c] & 0x00FFFFFFu;
    }
    return p;
}

PixelDeltas bestDeltas(uint32_t reference, uint32_t target) {
    // The three deltas must add up to the difference modulo 2^32; red's delta counts
    // only modulo 2^16, so it is taken as a signed 16-bit value.
    int64_t difference = static_cast<int32_t>(target - reference);
    PixelDeltas best;
    // The starting cost is above any real cost, so the first candidate always replaces it.
    best.bits = 1 << 30;
    // Example: difference 511 gives (r,g,b) = (0,1,255) at 24 bits, (1,-255,255) and others, and
    // finally (0,2,-1) at 2 + 4 + 2 = 8 bits, which wins.
    int64_t blueLow = difference & 0xFF;
    for (int64_t b : {blueLow, blueLow - 256}) {
        // Subtracting b leaves a multiple of 256, so the shift divides exactly, negative values
        // included.
        int64_t rest = (difference - b) >> 8;
        int64_t greenLow = rest & 0xFF;
        for (int64_t g : {greenLow, greenLow - 256}) {
            // The cast keeps only the low 16 bits, because red's delta counts modulo 2^16.
            int32_t r = static_cast<int16_t>((rest - g) >> 8);
            int bits = PictureBitWriter::deltaBits(r) +
                       PictureBitWriter::deltaBits(static_cast<int32_t>(g)) +
                       PictureBitWriter::deltaBits(static_cast<int32_t>(b));
            if (bits < best.bits)
                best = {r, static_cast<int32_t>(g), static_cast<int32_t>(b), bits};
        }
    }
    return best;
}

// Example with width 10. Offset -23 gives rows 2 and columns 3, so left (6,4) costs 8 bits and
// right (7,9) costs 10, and left is chosen. Offset -20 has no columns and gives (5,2) at 6 bits.
CopyVector copyVectorFor(int64_t offset, int32_t width) {
    int64_t back = -offset;
    int64_t rows = back / width;
    int64_t columns = back % width;
    auto vector = [](int64_t g1, int64_t g2) {
        CopyVector v{static_cast<uint32_t>(g1), static_cast<uint32_t>(g2), 0};
        v.bits = PictureBitWriter::codeBits(v.g1) + PictureBitWriter::codeBits(v.g2);
        return v;
    };
    // Straight up: odd g1, no columns to the right.
    if (columns == 0) return vector(2 * rows + 1, 2);
    // `rows` rows up and `columns` to the left, or one row more and the rest of the
    // row to the right.
    CopyVector left = vector(2 * (rows + 1), columns + 1);
    CopyVector right = vector(2 * (rows + 1) + 1, width - columns + 2);
    // On equal cost the left vector is kept.
    return right.bits < left.bits ? right : left;
}

int64_t copyLength(const uint32_t* colour, int64_t at, int64_t source, int64_t limit) {
    int64_t n = 0;
    // The pixels are compared one at a time, so a source that overlaps the copied pixels behaves
    // as in the decoder. For example, source = at - 1 matches a whole stretch of one colour.
    while (n < limit && colour[at + n] == colour[source + n])
        ++n;
    return n;
}

int64_t gradientRunLength(const uint32_t* colour, int64_t at, int64_t source, int64_t k,
                          int64_t limit) {
    // Indices only grow as n rises, so checking the first read covers the whole run.
    if (at + k < 0 || source + k < 0) return 0;
    int64_t n = 0;
    while (n < limit &&
           colour[at + n] == colour[at + n + k] + colour[source + n] - colour[source + n + k])
        ++n;
    return n;
}

PairMatchFinder::PairMatchFinder(const EncoderPicture& picture)
    : colour_(picture.colour.data()), total_(picture.total), head_(size_t{1} << kHashBits, -1),
      previous_(static_cast<size_t>(picture.total), -1) {}

uint32_t PairMatchFinder::hashAt(int64_t p) const {
    uint32_t h = colour_[p] * 0x9E3779B1u ^ (colour_[p + 1] * 0x85EBCA77u + 0x27D4EB2Fu);
    // The final shift keeps the top kHashBits bits, so each hash indexes head_.
    return (h ^ h >> 15) * 0x2C1B3C6Du >> (32 - kHashBits);
}

void PairMatchFinder::add(int64_t p) {
    // The last pixel has no following pixel to form a pair, so it is not recorded.
    if (p + 1 >= total_) return;
    uint32_t h = hashAt(p);
    // Each new position links to the old chain head, which keeps chains newest first.
    previous_[static_cast<size_t>(p)] = head_[h];
    head_[h] = static_cast<int32_t>(p);
}

void appendPictureHeader(std::vector<uint8_t>& out, char letter, int32_t depth, int32_t width,
                         int32_t height) {
    // Width and height are stored little-endian in bytes 4 to 7; the other bytes are zero from the
    // aggregate initialiser.
    uint8_t header[kPictureHeaderSize] = {'F',
                                          static_cast<uint8_t>(letter),
                                          static_cast<uint8_t>(depth),
                                          0,
                                          static_cast<uint8_t>(width),
                                          static_cast<uint8_t>(width >> 8),
                                          static_cast<uint8_t>(height),
                                          static_cast<uint8_t>(height >> 8)};
    out.insert(out.end(), header, header + kPictureHeaderSize);
}

} // namespace zelk::picture
