#pragma once
// Helpers for tests that build FD and FE files bit by bit.

#include "picture/picture_bits_writer.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::test {

// Bytes from a string of '0' and '1' (other characters are ignored), the last byte
// padded with zeros.
inline std::vector<uint8_t> bytesFromBits(std::string_view bits) {
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// A whole picture file: the 16-byte header and the stream.
inline std::vector<uint8_t> pictureFile(char letter, int depth, int width, int height,
                                        const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> file = {'F',
                                 static_cast<uint8_t>(letter),
                                 static_cast<uint8_t>(depth),
                                 0,
                                 static_cast<uint8_t>(width),
                                 static_cast<uint8_t>(width >> 8),
                                 static_cast<uint8_t>(height),
                                 static_cast<uint8_t>(height >> 8)};
    file.resize(16, 0);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace zelk::test
