/*
 * Sizes and allocates frame storage and builds the default palette. frameAllocationSize checks the
 * request, then allocateFrameStorage takes that many zeroed bytes and aligns the pixel pointer to
 * 16 bytes. The 32 bytes of slack in the size leave room for that alignment.
 */
#include "gfx/frame/frame.h"

#include <new>

namespace zelk::gfx {

int64_t frameStorageSize(int32_t width, int32_t height, int32_t depth) {
    // Each row rounds up to a multiple of 4 bytes: width 3 at depth 8 gives (3 + 3) & ~3 = 4.
    int64_t rowBytes = ((static_cast<int64_t>(depth) / 8) * width + 3) & ~int64_t(3);
    return rowBytes * height + 32;
}

int64_t frameAllocationSize(int32_t width, int32_t height, int32_t depth) {
    if (width <= 0 || height <= 0 || depth <= 0) return -1;
    if (static_cast<int64_t>(width) * height > kMaxFramePixels) return -1;
    int64_t size = frameStorageSize(width, height, depth);
    // Depths below 8 bits still get at least a byte per row of slack.
    if (size < 32 + height) size = 32 + static_cast<int64_t>(height) * ((width + 7) / 8 + 4);
    if (size > kMaxFrameBytes) return -1;
    return size;
}

bool allocateFrameStorage(Frame& f, int32_t width, int32_t height, int32_t depth) {
    const int64_t size = frameAllocationSize(width, height, depth);
    if (size < 0) return false;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    if (!block) return false;
    f.storage = std::move(block);
    auto addr = reinterpret_cast<uintptr_t>(f.storage.get());
    // Rounding up moves the pixel pointer at most 15 bytes into the slack.
    f.pixels = reinterpret_cast<uint8_t*>((addr + 15) & ~uintptr_t(15));
    f.width = width;
    f.height = height;
    f.depth = depth;
    return true;
}

std::array<uint32_t, 256> defaultPalette() {
    std::array<uint32_t, 256> p{};
    for (uint32_t i = 0; i < 256; ++i)
        p[i] = 0xFF000000u | (i * 0x010101u);
    return p;
}

} // namespace zelk::gfx
