/*
 * Implements the position-list save-data format described in its header in three functions.
 * encodeSaveData builds the output in one pass that links positions and sizes the result exactly,
 * and encodeSaveDataByDefinition scans the data once per byte value. Both encoders write the same
 * difference coding and mask, the second through emitDifference and appendLength. decodeSaveData
 * starts from a zeroed buffer of the stored length and writes every listed position.
 */
#include "files/save_data.h"

#include <array>

namespace zelk::files {
namespace {

// Appends the bytes that store the difference d (d >= 1).
void emitDifference(std::vector<uint8_t>& out, uint32_t d) {
    // Each 0xFF stands for 254: d = 600 gives FF FF 5C (254 + 254 + 92), d = 254 stays one byte,
    // and d = 255 gives FF 01.
    while (d >= 255) {
        out.push_back(0xFF);
        d -= 254;
    }
    out.push_back(static_cast<uint8_t>(d));
}

void appendLength(std::vector<uint8_t>& out, uint32_t length, uint8_t k) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((length >> shift) ^ k));
}

} // namespace

std::vector<uint8_t> encodeSaveData(std::span<const uint8_t> data) {
    const auto length = static_cast<uint32_t>(data.size());
    // The mask is the low byte of the length, so data of 300 bytes is masked with 0x2C.
    const auto k = static_cast<uint8_t>(length);

    // One pass links every position to the next one holding the same value, so each
    // value's positions form a list in increasing order, and sums up the exact size of
    // the encoding.
    std::vector<uint32_t> next(length);
    std::array<int64_t, 256> first, last;
    first.fill(-1);
    last.fill(-1);
    // The fixed part is 4 length bytes, one terminating 0 for each of the 256 lists, and the extra
    // 0.
    size_t total = 4 + 256 + 1;
    for (uint32_t q = 0; q < length; ++q) {
        const uint8_t v = data[q];
        // last[v] is -1 before the value's first occurrence, so the first difference is q + 1.
        const auto d = static_cast<uint32_t>(q - last[v]);
        // A difference of 255 or more takes (d - 255) / 254 + 2 bytes: d = 600 gives 345 / 254 + 2
        // = 3, matching FF FF 5C.
        total += d < 255 ? 1 : (d - 255) / 254 + 2;
        // The first occurrence starts the value's list; each later one is linked from the previous
        // position of that value.
        if (last[v] < 0) first[v] = q;
        else next[static_cast<size_t>(last[v])] = q;
        last[v] = q;
    }

    std::vector<uint8_t> out(total);
    uint8_t* p = out.data();
    for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<uint8_t>((length >> shift) ^ k);
    for (int v = 0; v < 256; ++v) {
        int64_t previous = -1;
        for (int64_t q = first[v]; q >= 0;) {
            auto d = static_cast<uint32_t>(q - previous);
            // The 0xFF continuation bytes are masked like every other byte.
            for (; d >= 255; d -= 254) *p++ = 0xFF ^ k;
            *p++ = static_cast<uint8_t>(d) ^ k;
            previous = q;
            // The list ends at last[v], since the last position of a value has no link set.
            q = q == last[v] ? -1 : static_cast<int64_t>(next[static_cast<size_t>(q)]);
        }
        *p++ = k;  // end of the list: 0, masked
    }
    *p++ = k;  // the extra 0
    return out;
}

std::vector<uint8_t> encodeSaveDataByDefinition(std::span<const uint8_t> data) {
    const auto length = static_cast<uint32_t>(data.size());
    const auto k = static_cast<uint8_t>(length);
    std::vector<uint8_t> plain;
    for (int v = 0; v < 256; ++v) {
        int64_t p = -1;
        for (uint32_t q = 0; q < length; ++q) {
            if (data[q] != v) continue;
            emitDifference(plain, static_cast<uint32_t>(q - p));
            p = q;
        }
        plain.push_back(0);
    }
    plain.push_back(0);
    std::vector<uint8_t> out;
    appendLength(out, length, k);
    for (uint8_t b : plain) out.push_back(b ^ k);
    return out;
}

DecodeStatus decodeSaveData(std::span<const uint8_t> file, std::vector<uint8_t>& data) {
    data.clear();
    if (file.size() < 4) return DecodeStatus::Unreadable;
    // The mask comes from offset 3, because the writer stores the top byte of any length below
    // 2^24 as k itself.
    const uint8_t k = file[3];
    const uint32_t length = uint32_t(file[0] ^ k) | uint32_t(file[1] ^ k) << 8 |
                            uint32_t(file[2] ^ k) << 16 | uint32_t(file[3] ^ k) << 24;
    // A stored length of 0, which the encoder writes for empty data, is treated as unreadable.
    if (length == 0) return DecodeStatus::Unreadable;

    data.assign(length, 0);
    size_t at = 4;
    for (int v = 0; v < 256; ++v) {
        int64_t p = -1;
        for (;;) {
            if (at >= file.size()) {
                data.clear();
                return DecodeStatus::Corrupt;
            }
            const uint8_t b = file[at++] ^ k;
            if (b == 0) break;
            // 0xFF adds 254 without placing a value; the next byte finishes the difference.
            if (b == 0xFF) {
                p += 254;
                continue;
            }
            p += b;
            // Checking the bound here keeps every write inside data; a stream of 0xFF bytes alone
            // is stopped by the size check above.
            if (p >= length) {
                data.clear();
                return DecodeStatus::Corrupt;
            }
            // A position named by more than one list takes the value of the later list.
            data[static_cast<size_t>(p)] = static_cast<uint8_t>(v);
        }
    }
    // Bytes after list 255, including the extra 0, are not read or checked.
    return DecodeStatus::Ok;
}

} // namespace zelk::files
