#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk::picture {

// Largest picture (width * height) the decoders and encoders take: every byte offset
// stays inside 32-bit range arithmetic and the allocation stays reasonable.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// A picture in memory as the file formats read and write it: `height` rows of `width`
// pixels, top row first, without padding.  A 32-bit pixel is a little-endian 0xAARRGGBB
// (blue byte first); an 8-bit pixel is an index into `palette`.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 32;                  // 32 or 8
    std::vector<uint8_t> pixels;         // height * pitch() bytes
    std::array<uint32_t, 256> palette{}; // 0xAARRGGBB colours of an 8-bit picture
    bool hasAlpha = false;               // 32-bit: the alpha bytes are transparency

    int64_t pitch() const { return static_cast<int64_t>(width) * (depth / 8); }
    uint8_t* row(int32_t y) { return pixels.data() + y * pitch(); }
    const uint8_t* row(int32_t y) const { return pixels.data() + y * pitch(); }
    uint32_t* row32(int32_t y) { return reinterpret_cast<uint32_t*>(row(y)); }
    const uint32_t* row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(row(y)); }
};

// Makes `image` a zero-filled picture of this size and depth (8 or 32); false, leaving
// it empty, when the size is negative, beyond kMaxPicturePixels or cannot be allocated.
bool allocateImage(Image& image, int32_t width, int32_t height, int32_t depth);

} // namespace zelk::picture
