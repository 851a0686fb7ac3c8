/*
 * Gives an Image zero-filled pixel storage of width * height * depth / 8 bytes, matching pitch() *
 * height. The image is reset first, so every failure leaves it empty.
 */
#include "picture/image.h"

#include <new>

namespace zelk::picture {

bool allocateImage(Image& image, int32_t width, int32_t height, int32_t depth) {
    image = Image{};
    // Zero sizes pass and give an empty buffer with the size recorded.
    if (width < 0 || height < 0 || (depth != 8 && depth != 32) ||
        static_cast<int64_t>(width) * height > kMaxPicturePixels)
        return false;
    try {
        image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                static_cast<size_t>(depth / 8),
                            0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    image.width = width;
    image.height = height;
    image.depth = depth;
    return true;
}

} // namespace zelk::picture
