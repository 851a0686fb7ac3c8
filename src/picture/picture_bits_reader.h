#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelk::picture {

// Reads the bit stream of the FD and FE pictures: bytes in order, bits within a byte
// from the most significant down.
//
// The unread bits sit left-aligned in a 64-bit window that each read tops up to at
// least 56 bits, eight bytes at a time while the data lasts.  Past the end of the data
// the window is filled with zero bits; every read still returns a value, and
// overran() tells afterwards whether any of the bits it used lay beyond the data.  The
// decoders check it once per symbol, before they store anything, so a stream cut
// short ends the picture without ever reading outside the bytes.
//
// The reads sit in the decoders' innermost loops and are forced inline there; the rare
// slow paths (the end of the data, very long codes) are kept out of those loops.
class PictureBitReader {
  public:
    PictureBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next k bits (0 < k <= 32) as an unsigned number, most significant first.
    [[gnu::always_inline]] uint32_t readBits(int k) {
        refill();
        uint32_t v = static_cast<uint32_t>(window_ >> (64 - k));
        consume(k);
        return v;
    }

    // The variable-length integer code: n one-bits, a zero, then n + 1 bits m; the
    // value is 2^(n+1) + m, so at least 2.  A code with more than 30 leading ones
    // (a value that no picture of a drawable size needs, and that would not fit in 32
    // bits) is treated as a broken stream: overran() becomes true.
    [[gnu::always_inline]] uint32_t readCode() {
        refill();
        int ones = std::countl_one(window_);
        if (ones <= kShortCodeOnes) {
            // The whole code (2 * ones + 2 bits) is in the window: keep the zero and
            // the m bits as the low bits, then put the leading 1 of the value on top.
            int length = 2 * ones + 2;
            uint32_t m = static_cast<uint32_t>((window_ << ones) >> (64 - (ones + 2)));
            consume(length);
            return m + (2u << ones);
        }
        return readLongCode(ones);
    }

    // readCode mapped onto the signed values 0, -1, 1, -2, 2, ... (2 -> 0, 3 -> -1,
    // 4 -> 1, 5 -> -2, ...).
    [[gnu::always_inline]] int32_t readDelta() { return deltaFromCode(readCode()); }

    static int32_t deltaFromCode(uint32_t g) {
        return (g & 1) ? -static_cast<int32_t>((g - 1) / 2) : static_cast<int32_t>((g - 2) / 2);
    }

    // True once a read used bits beyond the end of the data (or met an impossible
    // code).  The values such reads returned are meaningless.
    bool overran() const {
        return static_cast<int64_t>(next_) * 8 - count_ > static_cast<int64_t>(size_) * 8;
    }

    // Bits consumed so far (including any zero bits read past the end).
    uint64_t bitPosition() const { return static_cast<uint64_t>(next_) * 8 - count_; }

  private:
    // Codes with at most this many leading ones are decoded from one window.
    static constexpr int kShortCodeOnes = 27;
    static constexpr int kLongestCodeOnes = 30;

    [[gnu::always_inline]] void consume(int k) {
        window_ <<= k;
        count_ -= k;
    }

    // Makes at least 56 bits available.  While eight whole bytes remain it loads them
    // at once; the bytes only partly taken are loaded again next time (OR-ing the same
    // bits in twice changes nothing).
    [[gnu::always_inline]] void refill() {
        if (count_ >= 56) return;
        if (next_ + 8 <= size_) {
            uint64_t word;
            std::memcpy(&word, data_ + next_, 8);
            if constexpr (std::endian::native == std::endian::little) word = byteSwap(word);
            window_ |= word >> count_;
            next_ += static_cast<size_t>((63 - count_) >> 3);
            count_ |= 56;
            return;
        }
        refillTail();
    }

    // Near the end of the data: byte by byte, zero bytes once the data is used up.
    [[gnu::noinline]] void refillTail() {
        while (count_ <= 56) {
            uint64_t byte = next_ < size_ ? data_[next_] : 0;
            window_ |= byte << (56 - count_);
            ++next_;
            count_ += 8;
        }
    }

    [[gnu::noinline]] uint32_t readLongCode(int ones) {
        if (ones > kLongestCodeOnes) {
            markOverrun();
            return 2;
        }
        consume(ones + 1);
        uint32_t m = readBits(ones + 1);
        return m + (2u << ones);
    }

    // Moves the position past the end so that overran() reports the broken stream.
    void markOverrun() {
        next_ = size_ + 16;
        window_ = 0;
        count_ = 64 - 8;
    }

    static uint64_t byteSwap(uint64_t v) { return __builtin_bswap64(v); }

    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0; // next byte not yet wholly in the window
    uint64_t window_ = 0;
    int count_ = 0; // valid bits in the window
};

} // namespace zelk::picture
