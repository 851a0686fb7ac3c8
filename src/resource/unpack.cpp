#include "resource/unpack.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace zelk::resource {
namespace {

constexpr uint8_t kEscape = 0xFF;
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// High bit of each byte lane of `word` that holds 0xFF.  Lanes above a true match may be
// flagged falsely (borrow), but the lowest flagged lane is always exact, which is all
// the literal scan needs.
inline uint64_t escapeLanes(uint64_t word) {
    uint64_t inverted = ~word;
    return (inverted - kOnes) & ~inverted & kHighBits;
}

// Output room that copyWithRoom may write into: the farthest distance plus a word.
constexpr ptrdiff_t kCopyRoom = 64 + 8;

// Copies one back-reference with whole-word stores; needs kCopyRoom bytes of room.  The
// bytes written past `length` are overwritten later or lie past the returned count.
inline void copyWithRoom(uint8_t* o, size_t distance) {
    const uint8_t* from = o - distance;
    uint64_t word;
    if (distance >= 3) {
        // The word holds the `distance` bytes before o (and junk after them).  A copy is
        // at most 6 <= 2 * distance bytes long, so the source repeated twice covers it:
        // the second store puts the source again right after its first copy.
        std::memcpy(&word, from, 8);
        std::memcpy(o, &word, 8);
        std::memcpy(o + distance, &word, 8);
        return;
    }
    if (distance == 2) {
        uint16_t pair;
        std::memcpy(&pair, from, 2);
        word = pair * 0x0001000100010001ull;
    } else {
        word = *from * 0x0101010101010101ull;
    }
    std::memcpy(o, &word, 8);
}

} // namespace

int64_t unpackEntryInto(std::span<const uint8_t> stored, std::span<uint8_t> out) {
    const uint8_t* in = stored.data();
    const uint8_t* const inEnd = in + stored.size();
    uint8_t* const outBegin = out.data();
    uint8_t* o = outBegin;
    uint8_t* const outEnd = outBegin + out.size();

    while (in < inEnd) {
        // Literals eight at a time while both sides have room for a whole word.  The
        // word is stored whole; bytes past the literals are overwritten by what follows
        // (or lie past the returned count).
        if constexpr (std::endian::native == std::endian::little) {
            if (inEnd - in >= 8 && outEnd - o >= 8) {
                uint64_t word;
                std::memcpy(&word, in, 8);
                std::memcpy(o, &word, 8);
                uint64_t escapes = escapeLanes(word);
                if (escapes == 0) {
                    in += 8;
                    o += 8;
                    continue;
                }
                size_t literals = static_cast<size_t>(std::countr_zero(escapes)) >> 3;
                in += literals;
                o += literals;
                // *in is now an escape byte: take the codes that follow one another
                // while the output has room for whole-word copies.
                const uint8_t* const codesStart = in;
                while (inEnd - in >= 2 && in[0] == kEscape && outEnd - o >= kCopyRoom) {
                    const uint8_t code = in[1];
                    in += 2;
                    if (code == kEscape) {
                        *o++ = kEscape;
                        continue;
                    }
                    const size_t distance = (code >> 2) + 1u;
                    if (distance > static_cast<size_t>(o - outBegin)) return -1;
                    copyWithRoom(o, distance);
                    o += (code & 3u) + 3u;
                }
                if (in != codesStart) continue;
                // Too close to the end for word copies: the code goes the careful way.
            }
        }

        // Near either end: one byte or code at a time with every bound checked.
        uint8_t b = *in;
        if (b != kEscape) {
            if (o == outEnd) return -1;
            *o++ = b;
            ++in;
            continue;
        }
        if (inEnd - in < 2) return -1; // the stream ends inside a code
        uint8_t code = in[1];
        in += 2;
        if (code == kEscape) {
            if (o == outEnd) return -1;
            *o++ = kEscape;
            continue;
        }
        size_t length = (code & 3u) + 3u;
        size_t distance = (code >> 2) + 1u;
        if (distance > static_cast<size_t>(o - outBegin)) return -1;
        if (length > static_cast<size_t>(outEnd - o)) return -1;
        const uint8_t* from = o - distance;
        for (size_t k = 0; k < length; ++k)
            o[k] = from[k];
        o += length;
    }
    return o - outBegin;
}

int64_t unpackEntry(std::span<const uint8_t> stored, uint32_t unpackedSize,
                    std::vector<uint8_t>& out) {
    uint64_t room = std::min<uint64_t>(unpackedSize, maxUnpackedSize(stored.size()));
    out.resize(static_cast<size_t>(room));
    int64_t produced = unpackEntryInto(stored, out);
    out.resize(produced < 0 ? 0 : static_cast<size_t>(produced));
    return produced;
}

} // namespace zelk::resource
