/*
 * Copies a drawable frame's pixels, palette and alpha flag into a new picture image row by row. A
 * frame it cannot copy gives an image with only the size and depth set.
 */
#include "gfx/frame/frame_image.h"

#include <cstring>

namespace zelk::gfx {

picture::Image frameImage(const Frame& frame) {
    picture::Image image;
    if (!frame.drawable() || !frame.pixels ||
        !picture::allocateImage(image, frame.width, frame.height, frame.depth)) {
        image = picture::Image{};
        image.width = frame.width;
        image.height = frame.height;
        image.depth = frame.depth;
        return image;
    }
    for (int32_t y = 0; y < frame.height; ++y)
        std::memcpy(image.row(y), frame.row(y), static_cast<size_t>(frame.pitch()));
    image.palette = frame.palette;
    image.hasAlpha = frame.hasAlpha != 0;
    return image;
}

} // namespace zelk::gfx
