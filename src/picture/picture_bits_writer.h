#pragma once
#include <bit>
#include <cstdint>
#include <vector>

namespace zelk::picture {

// Writes the bit stream of the FD and FE pictures (the counterpart of
// PictureBitReader): bits from the most significant down, the last byte padded with
// zero bits.
class PictureBitWriter {
  public:
    // The low k bits of value (0 < k <= 32), most significant first.
    void writeBits(uint32_t value, int k);
    // The variable-length code of g >= 2: n one-bits, a zero and the n + 1 bits below
    // g's leading 1, where 2^(n+1) <= g < 2^(n+2).
    void writeCode(uint32_t g);
    // A signed value as readDelta reads it.
    void writeDelta(int32_t value) { writeCode(codeOfDelta(value)); }

    // The bytes written so far, with the last one padded.
    std::vector<uint8_t> finish();
    uint64_t bitCount() const { return bytes_.size() * 8 + pending_; }

    // The code value that readDelta turns into `value`: 0 -> 2, -1 -> 3, 1 -> 4, ...
    static uint32_t codeOfDelta(int32_t value) {
        return value >= 0 ? 2u * static_cast<uint32_t>(value) + 2u
                          : 2u * static_cast<uint32_t>(-static_cast<int64_t>(value)) + 1u;
    }
    // Lengths in bits of a code and of a delta.
    static int codeBits(uint32_t g) { return 2 * (31 - std::countl_zero(g)); }
    static int deltaBits(int32_t value) { return codeBits(codeOfDelta(value)); }

  private:
    std::vector<uint8_t> bytes_;
    uint64_t accumulator_ = 0; // pending bits, right-aligned
    int pending_ = 0;          // 0-7 bits waiting for a whole byte
};

} // namespace zelk::picture
