#include "files/save_data.h"

#include <array>

namespace zelk::files {
namespace {

// Appends the bytes that store the difference d (d >= 1).
template <typename Out>
void emitDifference(Out& out, uint32_t d) {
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
    const auto k = static_cast<uint8_t>(length);

    std::array<std::vector<uint8_t>, 256> lists;
    std::array<int64_t, 256> previous;
    previous.fill(-1);
    for (uint32_t q = 0; q < length; ++q) {
        const uint8_t v = data[q];
        emitDifference(lists[v], static_cast<uint32_t>(q - previous[v]));
        previous[v] = q;
    }

    size_t total = 4 + 256 + 1;
    for (const auto& list : lists) total += list.size();
    std::vector<uint8_t> out;
    out.reserve(total);
    appendLength(out, length, k);
    for (const auto& list : lists) {
        for (uint8_t b : list) out.push_back(b ^ k);
        out.push_back(k);  // end of the list: 0, masked
    }
    out.push_back(k);  // the extra 0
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
    const uint8_t k = file[3];
    const uint32_t length = uint32_t(file[0] ^ k) | uint32_t(file[1] ^ k) << 8 |
                            uint32_t(file[2] ^ k) << 16 | uint32_t(file[3] ^ k) << 24;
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
            if (b == 0xFF) {
                p += 254;
                continue;
            }
            p += b;
            if (p >= length) {
                data.clear();
                return DecodeStatus::Corrupt;
            }
            data[static_cast<size_t>(p)] = static_cast<uint8_t>(v);
        }
    }
    return DecodeStatus::Ok;
}

} // namespace zelk::files
