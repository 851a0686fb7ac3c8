#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk::test {

// Builds a Windows bitmap file: 54-byte headers, for 8 bits a 256-entry palette, then
// the rows bottom-up, each padded to 4 bytes.  `pixels` holds the picture's values top
// row first: palette indices, 5-5-5 values, 0xRRGGBB or 0xAARRGGBB by bit count.
inline std::vector<uint8_t> makeBmp(int32_t width, int32_t height, int16_t bits,
                                    const std::vector<uint32_t>& pixels,
                                    const std::vector<uint32_t>& palette = {}) {
    const int32_t pitch = ((width * bits + 7) / 8 + 3) & ~3;
    const uint32_t dataStart = bits == 8 ? 54 + 1024 : 54;
    std::vector<uint8_t> f(dataStart + static_cast<size_t>(pitch) * (height > 0 ? height : 0), 0);
    auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<uint32_t>(f.size()), 4);
    put(10, dataStart, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint16_t>(bits), 2);
    if (bits == 8)
        for (size_t i = 0; i < palette.size() && i < 256; ++i)
            put(54 + 4 * i, palette[i], 4);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            size_t at = dataStart + static_cast<size_t>(height - 1 - r) * pitch +
                        static_cast<size_t>(c) * (bits / 8);
            put(at, pixels[static_cast<size_t>(r * width + c)], bits / 8);
        }
    return f;
}

} // namespace zelk::test
