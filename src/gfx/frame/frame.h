#pragma once
#include "vm/memory_budget.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zelk::gfx {

constexpr int kFrameSlots = 8192;

// An off-screen image.  Rows are stored bottom-up without padding: image row y (0 = top)
// starts at pixels + (height - 1 - y) * pitch(), pitch = width * depth / 8.  A 32-bit
// pixel is a little-endian 0xAARRGGBB; an 8-bit pixel is a palette index (or a plain
// value where an operation says so).  Only depths 8 and 32 are drawable; a frame of
// another depth has storage but every pixel operation leaves it alone.
struct Frame {
    uint8_t* pixels = nullptr;          // storage rounded up to 16 bytes
    std::unique_ptr<uint8_t[]> storage; // owned block
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 32;
    int32_t changed = 0; // pixels changed since the compositor last looked
    int32_t accelerationMode = 0;
    std::array<uint32_t, 256> palette{}; // colours of an 8-bit frame's indices
    int32_t hasAlpha = 0;
    int32_t busy = 0;
    // The storage counted against the run's memory budget (frames that scripts make).
    MemoryCharge charge;
    // Device texture made from this frame by a hardware compositor (opaque to gfx).
    void* texture = nullptr;
    int32_t textureWidth = 0, textureHeight = 0;

    static constexpr uint32_t kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00,
                              kBlueMask = 0x000000FF;

    bool drawable() const { return depth == 8 || depth == 32; }
    int32_t bytesPerPixel() const { return depth / 8; }
    int64_t pitch() const { return static_cast<int64_t>(width) * (depth / 8); }
    uint8_t* row(int32_t y) { return pixels + (static_cast<int64_t>(height) - 1 - y) * pitch(); }
    const uint8_t* row(int32_t y) const {
        return pixels + (static_cast<int64_t>(height) - 1 - y) * pitch();
    }
    uint32_t* row32(int32_t y) { return reinterpret_cast<uint32_t*>(row(y)); }
    const uint32_t* row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(row(y)); }
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// a + b with the wrap-around of 32-bit script arithmetic (corners of change
// notifications computed from script-given positions and sizes).
inline int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Storage size of a frame as the runtime allocates it: each row rounded down to a
// multiple of 4 bytes after adding 3, plus 32 bytes of slack for alignment.
int64_t frameStorageSize(int32_t width, int32_t height, int32_t depth);

// The bytes allocateFrameStorage takes for a frame of this size and depth; -1 when it
// refuses the size (not positive, or beyond kMaxFramePixels or kMaxFrameBytes).
int64_t frameAllocationSize(int32_t width, int32_t height, int32_t depth);

// Allocates the storage of a frame of this size and depth, zero-filled; false when
// the size is not positive or too large to allocate.
bool allocateFrameStorage(Frame& f, int32_t width, int32_t height, int32_t depth);

// The palette every new frame starts with: a grey ramp, index i opaque grey i, so that
// an 8-bit map or mask read as colours shows its values.  No command changes it.
std::array<uint32_t, 256> defaultPalette();

// Largest pixel count a frame may have (keeps every byte offset inside 32-bit range
// arithmetic of the pixel loops and the allocation reasonable).
constexpr int64_t kMaxFramePixels = int64_t(1) << 28;
// Largest storage block of one frame (frames of unusual depths from picture headers).
constexpr int64_t kMaxFrameBytes = int64_t(1) << 30;

} // namespace zelk::gfx
