#pragma once
#include "picture/fd_format.h"

#include <array>
#include <cstdint>

// What FE adds to FD: a neighbourhood of 40 pixels, three kinds of prediction, short
// gradient copies and a symbol order that adapts while the picture is decoded.

namespace zelk::picture {

constexpr int kFeNeighbourCount = 40;

// The neighbours in the order of their symbols: the two rows above up to four pixels
// either side and the pixels to the left, growing outwards ring by ring.
constexpr std::array<Neighbour, kFeNeighbourCount> kFeNeighbours = [] {
    // clang-format off
    constexpr int8_t xs[kFeNeighbourCount] = {-1, 0,  1,  -1, -2, -2, -2, -1, 0,  1,
                                              2,  2,  -3, -3, -3, -3, -2, -1, 0,  1,
                                              2,  3,  3,  3,  -4, -4, -4, -4, -4, -3,
                                              -2, -1, 0,  1,  2,  3,  4,  4,  4,  4};
    constexpr int8_t ys[kFeNeighbourCount] = {0,  -1, -1, -1, 0,  -1, -2, -2, -2, -2,
                                              -2, -1, 0,  -1, -2, -3, -3, -3, -3, -3,
                                              -3, -3, -2, -1, 0,  -1, -2, -3, -4, -4,
                                              -4, -4, -4, -4, -4, -4, -4, -3, -2, -1};
    // clang-format on
    std::array<Neighbour, kFeNeighbourCount> t{};
    for (int i = 0; i < kFeNeighbourCount; ++i)
        t[i] = {xs[i], ys[i]};
    return t;
}();

// FE's symbols.
constexpr int kFeLiteral = 0;
constexpr int kFeCopyRun = 1;
constexpr int kFeSingleCopy = 2;
constexpr int kFeFirstGradientCopy = 3;  // 3-42: one or two gradient-copied pixels
constexpr int kFeFirstPredicted = 43;    // 43-82: reference = a neighbour
constexpr int kFeFirstLeftGradient = 83; // 83-122: neighbour moved by the left step
constexpr int kFeFirstUpGradient = 123;  // 123-162: neighbour moved by the upward step
constexpr int kFeSymbolCount = 163;

// A gradient-copied pixel: the neighbour u of the pixel being made, moved by the step
// from the source's neighbour v to the source w.  Green is computed alone; red and
// blue together, so that a borrow out of blue reaches red.  The alpha byte is 0.
constexpr uint32_t feGradientPixel(uint32_t u, uint32_t v, uint32_t w) {
    uint32_t green = ((u & 0xFFFFFF00u) - (v & 0x0000FF00u) + (w & 0xFFFFFF00u)) & 0x0000FF00u;
    uint32_t redBlue = ((u & 0xFFFF00FFu) - (v & 0x00FF00FFu) + (w & 0xFFFF00FFu)) & 0x00FF00FFu;
    return green + redBlue;
}

// The adaptive symbol order: code value k = readCode() - 2 stands for symbol at(k).
// Using a symbol moves it two places towards the front (the first two just swap), so
// frequent symbols get short codes.  Every picture starts from the same order: the
// literal, the copies, the plain predictions, the two gradient predictions
// interleaved, and last the gradient copies.
class FeSymbolOrder {
  public:
    FeSymbolOrder() {
        int k = 0;
        for (int s = 0; s <= 2; ++s)
            symbols_[k++] = static_cast<uint8_t>(s);
        for (int s = kFeFirstPredicted; s < kFeFirstLeftGradient; ++s)
            symbols_[k++] = static_cast<uint8_t>(s);
        for (int i = 0; i < kFeNeighbourCount; ++i) {
            symbols_[k++] = static_cast<uint8_t>(kFeFirstLeftGradient + i);
            symbols_[k++] = static_cast<uint8_t>(kFeFirstUpGradient + i);
        }
        for (int s = kFeFirstGradientCopy; s < kFeFirstPredicted; ++s)
            symbols_[k++] = static_cast<uint8_t>(s);
    }

    int at(uint32_t k) const { return symbols_[k]; }

    // Uses the symbol at code value k (k < kFeSymbolCount) and returns it.
    int take(uint32_t k) {
        int s = symbols_[k];
        if (k == 1) {
            symbols_[1] = symbols_[0];
            symbols_[0] = static_cast<uint8_t>(s);
        } else if (k >= 2) {
            symbols_[k] = symbols_[k - 1];
            symbols_[k - 1] = symbols_[k - 2];
            symbols_[k - 2] = static_cast<uint8_t>(s);
        }
        return s;
    }

  private:
    std::array<uint8_t, kFeSymbolCount> symbols_{};
};

} // namespace zelk::picture
