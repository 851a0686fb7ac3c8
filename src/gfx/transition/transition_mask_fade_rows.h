#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace zelk::gfx {

// Rule weight of src1 for a mask byte m: gain × (base + ((shift + m) & 0xFF)), formed
// in 64 bits so that large script arguments cannot overflow.
inline int64_t ruleWeight(uint8_t m, int32_t base, int32_t shift, int32_t gain) {
    const int64_t shifted = (static_cast<int64_t>(shift) + m) & 0xFF;
    return static_cast<int64_t>(gain) * (static_cast<int64_t>(base) + shifted);
}

// The clamped weight as a line that 16-bit lanes can evaluate for many mask bytes at
// once: with t = (m + shift) & 0xFF, u = min(scale * clamp(offset ± t, 0, 255), 255)
// (minus where `subtract`).  The sign of gain decides the direction; offset is base (or
// -base) narrowed to a range that changes no clamped result, and scale is |gain| capped
// at 255, which again changes no result: any factor of 255 or more saturates.
struct MaskLine {
    uint8_t shift = 0;
    bool subtract = false;
    int16_t offset = 0; // -256-255 when adding, -1-510 when subtracting
    int16_t scale = 0;  // 0-255
};
inline uint32_t maskLineWeight(const MaskLine& line, uint8_t m) {
    const int32_t t = static_cast<uint8_t>(m + line.shift);
    const int32_t v = std::clamp(line.subtract ? line.offset - t : line.offset + t, 0, 255);
    return static_cast<uint32_t>(std::min(line.scale * v, 255));
}

// The per-mask-byte weights of the 32-bit forms: u clamped to 0-255, and the same as
// a pair of 16-bit weights (255 - u in the low half, u in the high half) for the
// paired-pixel form, and the same clamped weight as a line.
struct MaskWeights {
    std::array<uint8_t, 256> u{};
    std::array<uint32_t, 256> pairs{};
    MaskLine line;
};
MaskWeights maskWeights(int32_t base, int32_t shift, int32_t gain);

// One row of the masked cross-fade between 32-bit pixels p (src1) and q (src2) into d,
// n pixels, mask bytes m.  The rows may be the same memory (d == q is the compositor's
// use); each form reads what it needs before writing it.
//
// Table form: packed 32-bit arithmetic on red+blue and green with wrap-around, as the
// plain processor form computes it; the alpha byte of the result is 0.
void maskFadeRowTable(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                      int32_t n, const MaskWeights& w);
// The table form with SSE2 and with AVX2 (same results; the weights come from the line
// in 16-bit lanes).  The rows must be the same memory or not overlap at all.  Fall back
// to the scalar form where the instruction set is not available.
void maskFadeRowTableSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                          int32_t n, const MaskWeights& w);
void maskFadeRowTableAvx2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                          int32_t n, const MaskWeights& w);
// Paired form: every byte, alpha included, becomes (q × (255 - u) + p × u) >> 8,
// saturated; pixels are taken two at a time (both read, then both written), the last
// one alone when n is odd.
void maskFadeRowPaired(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                       int32_t n, const MaskWeights& w);
// The paired form with SSE2 (same results); falls back to the scalar form where SSE2
// is not available at compile time.
void maskFadeRowPairedSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                           int32_t n, const MaskWeights& w);

} // namespace zelk::gfx
