/*
 * Keeps the headless window as an in-memory picture: setScreenSize allocates a black top-row-first
 * buffer, present copies a clipped box of the bottom-up screen image into it, and showMovie stores
 * a movie that shownPicture lays over a copy of the buffer. shownPicture fails until a present, or
 * a movie shown once the screen has a size.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>

namespace zelk::platform {

bool HeadlessDisplay::setScreenSize(int width, int height) {
    // A non-positive size keeps the old buffer; a valid one resets it to black.
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    window_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

void HeadlessDisplay::present(const uint32_t* image, int width, int height, int x0, int y0, int x1,
                              int y1) {
    ++presents_;
    presented_ = true;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    // Clips to both the image and the window; an empty box copies nothing yet still counts as a
    // present.
    x1 = std::min({x1, width - 1, width_ - 1});
    y1 = std::min({y1, height - 1, height_ - 1});
    for (int y = y0; y <= y1; ++y) {
        // Rows are flipped: with height 480, window row 0 reads image row 479.
        const uint32_t* src = image + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
        uint32_t* dst = window_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int x = x0; x <= x1; ++x) dst[x] = src[x] & 0x00FFFFFFu;
    }
}

void HeadlessDisplay::showMovie(const uint32_t* pixels, int x, int y, int width, int height) {
    // A non-positive size removes the movie, as hideMovie does.
    if (width <= 0 || height <= 0) {
        movie_.clear();
        return;
    }
    movie_.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    movieX_ = x;
    movieY_ = y;
    movieWidth_ = width;
    movieHeight_ = height;
    // The window shows the movie over the game screen (black until a present).
    if (width_ > 0) presented_ = true;
}

bool HeadlessDisplay::shownPicture(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!presented_) return false;
    pixels = window_;
    width = width_;
    height = height_;
    if (movie_.empty()) return true;
    // The movie covers the picture where the two meet.
    const int x0 = std::max(movieX_, 0), x1 = std::min(movieX_ + movieWidth_, width_);
    const int y0 = std::max(movieY_, 0), y1 = std::min(movieY_ + movieHeight_, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
                movie_[static_cast<size_t>(y - movieY_) * static_cast<size_t>(movieWidth_) +
                       static_cast<size_t>(x - movieX_)] &
                0x00FFFFFFu;
    return true;
}

} // namespace zelk::platform
