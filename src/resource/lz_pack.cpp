#include "resource/lz_pack.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zelk::resource {
namespace {

constexpr uint8_t kEscape = 0xFF;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 6;
constexpr size_t kWindow = 64;

// The code byte of a back-reference; the caller keeps it below 0xFF (a distance of 64
// with a length of 6 would be 0xFF, the doubled literal, so that pair is never chosen).
uint8_t backReferenceCode(size_t distance, size_t length) {
    return static_cast<uint8_t>(((distance - 1) << 2) | (length - kMinMatch));
}

size_t longestLength(size_t distance, size_t maxLength) {
    // Distance 64 can only express lengths up to 5 (see backReferenceCode).
    return distance == kWindow ? std::min(maxLength, kMaxMatch - 1) : maxLength;
}

// Length of the common prefix of data[pos...] and data[pos - distance...], at most
// `limit` bytes.  The source may overlap the bytes being matched; that is what the
// decoder's byte-by-byte copy reproduces.
size_t matchLength(const uint8_t* data, size_t size, size_t pos, size_t distance, size_t limit) {
    if constexpr (std::endian::native == std::endian::little) {
        if (pos + 8 <= size) {
            uint64_t a, b;
            std::memcpy(&a, data + pos, 8);
            std::memcpy(&b, data + pos - distance, 8);
            uint64_t diff = a ^ b;
            size_t same = diff == 0 ? 8 : static_cast<size_t>(std::countr_zero(diff)) >> 3;
            return std::min(same, limit);
        }
    }
    size_t n = 0;
    while (n < limit && data[pos + n] == data[pos + n - distance])
        ++n;
    return n;
}

void appendLiteral(std::vector<uint8_t>& out, uint8_t b) {
    out.push_back(b);
    if (b == kEscape) out.push_back(kEscape);
}

} // namespace

std::vector<uint8_t> packEntry(std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    out.reserve(data.size() + data.size() / 8 + 16);
    const uint8_t* p = data.data();
    const size_t size = data.size();
    size_t pos = 0;
    while (pos < size) {
        size_t maxLength = std::min(kMaxMatch, size - pos);
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (maxLength >= kMinMatch) {
            size_t farthest = std::min(kWindow, pos);
            for (size_t distance = 1; distance <= farthest; ++distance) {
                size_t limit = longestLength(distance, maxLength);
                size_t length = matchLength(p, size, pos, distance, limit);
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == maxLength) break;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            out.push_back(kEscape);
            out.push_back(backReferenceCode(bestDistance, bestLength));
            pos += bestLength;
        } else {
            appendLiteral(out, p[pos]);
            ++pos;
        }
    }
    return out;
}

std::vector<uint8_t> storeEntry(std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    out.reserve(data.size() + data.size() / 64 + 1);
    for (uint8_t b : data)
        appendLiteral(out, b);
    return out;
}

} // namespace zelk::resource
