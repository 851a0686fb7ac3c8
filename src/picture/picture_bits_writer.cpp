/*
 * Packs values into bytes most significant bit first. writeBits shifts each value into a 64-bit
 * accumulator and emits every whole byte, so at most 7 bits stay pending. writeCode is built from
 * writeBits, and finish copies the bytes and pads the pending bits.
 */
#include "picture/picture_bits_writer.h"

namespace zelk::picture {

void PictureBitWriter::writeBits(uint32_t value, int k) {
    // A k of 32 is taken apart because shifting a 32-bit 1 left by 32 is undefined.
    uint64_t bits = k == 32 ? value : value & ((uint32_t{1} << k) - 1);
    accumulator_ = accumulator_ << k | bits;
    pending_ += k;
    while (pending_ >= 8) {
        pending_ -= 8;
        bytes_.push_back(static_cast<uint8_t>(accumulator_ >> pending_));
    }
    accumulator_ &= (uint64_t{1} << pending_) - 1;
}

void PictureBitWriter::writeCode(uint32_t g) {
    // g = 2^(n+1) + m: n ones and a zero, then m in n + 1 bits.
    int top = 31 - std::countl_zero(g); // = n + 1
    int n = top - 1;
    if (n > 0) writeBits((uint32_t{1} << n) - 1, n);
    writeBits(0, 1);
    // For g = 5 (binary 101), top is 2 and n is 1, so the writer emits 1, 0, then 01: four bits,
    // as codeBits(5) says.
    writeBits(g - (uint32_t{1} << top), top);
}

std::vector<uint8_t> PictureBitWriter::finish() {
    std::vector<uint8_t> out = bytes_;
    if (pending_ > 0) out.push_back(static_cast<uint8_t>(accumulator_ << (8 - pending_)));
    return out;
}

} // namespace zelk::picture
