#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The FD picture format and what FE shares with it: the header, the neighbour tables,
// copy vectors and predicted pixels.  docs/compressed-pictures.md describes the format.

namespace zelk::picture {

// Header: "F", "D" or "E" (either case), depth (signed 8; 32 means an alpha plane
// follows the colours), a byte nobody reads, width and height (unsigned 16, little
// endian), eight more unread bytes; the bit stream starts at byte 16.
constexpr size_t kPictureHeaderSize = 16;
constexpr int32_t kAlphaPictureDepth = 32;

// Pixels decoded past width * height: FE's widest neighbours of a narrow picture may
// reach up to three pixels ahead of the one being decoded, and the buffer keeps them
// inside its slack.
constexpr int64_t kPictureSparePixels = 16;

enum class CompressedFormat { None, Fd, Fe };

struct PictureHeader {
    CompressedFormat kind = CompressedFormat::None;
    int32_t depth = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Reads the header; bytes missing from a file too short for it count as zero.
inline PictureHeader readPictureHeader(const uint8_t* bytes, size_t size) {
    auto at = [&](size_t i) -> uint32_t { return i < size ? bytes[i] : 0; };
    PictureHeader h;
    if (at(0) == 'F') {
        if (at(1) == 'D' || at(1) == 'd') h.kind = CompressedFormat::Fd;
        if (at(1) == 'E' || at(1) == 'e') h.kind = CompressedFormat::Fe;
    }
    h.depth = static_cast<int8_t>(at(2));
    h.width = static_cast<int32_t>(at(4) | at(5) << 8);
    h.height = static_cast<int32_t>(at(6) | at(7) << 8);
    return h;
}

// A neighbour: dx columns to the right, dy rows (dy <= 0 counts towards earlier rows,
// which in bottom-up storage means lower indices).
struct Neighbour {
    int8_t dx, dy;
};

// Linear offset of a neighbour in a buffer of rows `width` pixels long.
constexpr int64_t neighbourOffset(Neighbour n, int32_t width) {
    return static_cast<int64_t>(width) * n.dy + n.dx;
}

// FD's neighbours, the references of predicted pixels (symbols 2-19) and the
// gradient directions of gradient runs (symbols 20-37).
// clang-format off
constexpr std::array<Neighbour, 18> kFdNeighbours{{
    {-1, 0}, {0, -1}, {1, -1}, {-1, -1}, {0, -2}, {-2, 0}, {0, -3}, {-3, 0}, {0, -4},
    {-4, 0}, {0, -5}, {-5, 0}, {0, -6}, {-6, 0}, {0, -7}, {-7, 0}, {0, -8}, {-8, 0},
}};
// clang-format on

// FD's symbols in code order: code value v = readCode() - 2 stands for symbol
// kFdSymbolOfCode[v].  Symbol 0 is a literal, 2-19 predicted pixels, 20-37 gradient
// runs, 38 a copy run.
constexpr int kFdCodeCount = 38;
constexpr std::array<uint8_t, kFdCodeCount> kFdSymbolOfCode = [] {
    std::array<uint8_t, kFdCodeCount> t{};
    const uint8_t head[] = {2, 38, 0, 3, 4, 5, 20, 22, 21, 23, 6, 7, 8, 9, 10, 11};
    int v = 0;
    for (uint8_t s : head)
        t[v++] = s;
    for (uint8_t s = 24; s <= 29; ++s)
        t[v++] = s;
    for (uint8_t s = 12; s <= 19; ++s)
        t[v++] = s;
    for (uint8_t s = 30; s <= 37; ++s)
        t[v++] = s;
    return t;
}();

constexpr int kFdLiteral = 0;
constexpr int kFdFirstPredicted = 2;
constexpr int kFdFirstGradientRun = 20;
constexpr int kFdCopyRun = 38;

// The copy vector's two codes turned into a linear offset from the pixel being
// decoded.  Odd g1: (g1 - 1) / 2 rows earlier and g2 - 2 columns to the right; even
// g1: g1 / 2 - 1 rows earlier and g2 - 1 columns to the left.
constexpr int64_t copyVectorOffset(uint32_t g1, uint32_t g2, int32_t width) {
    int64_t columns = (g1 & 1) ? static_cast<int64_t>(g2) - 2 : -(static_cast<int64_t>(g2) - 1);
    int64_t rows = (g1 & 1) ? (g1 - 1) / 2 : g1 / 2 - 1;
    return columns - rows * width;
}

// A literal pixel holds 24 bits of colour; a predicted pixel adds the red, green and
// blue deltas to its reference with carries passing between the channels.
constexpr int kLiteralBits = 24;
constexpr uint32_t predictPixel(uint32_t reference, int32_t dr, int32_t dg, int32_t db) {
    return reference + (static_cast<uint32_t>(dr) << 16) + (static_cast<uint32_t>(dg) << 8) +
           static_cast<uint32_t>(db);
}

// Buffer indices that a step of the decoder may read: every index of the reads must
// lie in [0, size), where size counts the spare pixels.  References before the start
// of the picture (which no well-formed stream makes) end the decoding.
inline bool readsInside(int64_t lowest, int64_t highest, int64_t size) {
    return lowest >= 0 && highest < size;
}

} // namespace zelk::picture
