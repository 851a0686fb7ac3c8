#include "picture/png_file.h"

#include <png.h>

#include <vector>

namespace zelk::gfx {
namespace {

std::string failure(const png_image& image, const std::string& path) {
    return path + ": " + (image.message[0] ? image.message : "PNG error");
}

} // namespace

bool writePng(const Frame& frame, const std::string& path, std::string& error) {
    if (!frame.drawable() || !frame.pixels || frame.width <= 0 || frame.height <= 0) {
        error = path + ": only 8- and 32-bit frames can be written";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    // Rows are stored bottom-up, which libpng takes as a negative stride with the
    // buffer starting at the bottom row.
    const uint8_t* bottomUp = frame.pixels;
    int ok;
    if (frame.depth == 8) {
        // The palette's alpha bytes are not part of the colours (frames never use them
        // as transparency), so the palette is written opaque.
        std::vector<uint32_t> opaque(frame.palette.begin(), frame.palette.end());
        for (uint32_t& c : opaque)
            c |= 0xFF000000u;
        image.format = PNG_FORMAT_BGRA_COLORMAP;
        image.colormap_entries = 256;
        ok = png_image_write_to_file(&image, path.c_str(), 0, bottomUp,
                                     -static_cast<png_int_32>(frame.pitch()), opaque.data());
    } else if (frame.hasAlpha) {
        image.format = PNG_FORMAT_BGRA;
        ok = png_image_write_to_file(&image, path.c_str(), 0, bottomUp,
                                     -static_cast<png_int_32>(frame.pitch()), nullptr);
    } else {
        // PNG has no "ignore this byte" layout: the alpha bytes are dropped by copying.
        image.format = PNG_FORMAT_BGR;
        std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * 3 * frame.height);
        uint8_t* out = rgb.data();
        for (int32_t y = 0; y < frame.height; ++y) {
            const uint8_t* p = frame.row(y);
            for (int32_t x = 0; x < frame.width; ++x, p += 4, out += 3)
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
        }
        ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    }
    if (!ok) {
        error = failure(image, path);
        png_image_free(&image);
        return false;
    }
    return true;
}

std::unique_ptr<Frame> readPng(const std::string& path, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = failure(image, path);
        return nullptr;
    }
    const bool transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB, as frames store it
    auto frame = std::make_unique<Frame>();
    if (image.width > INT32_MAX || image.height > INT32_MAX ||
        !allocateFrameStorage(*frame, static_cast<int32_t>(image.width),
                              static_cast<int32_t>(image.height), 32)) {
        error = path + ": picture too large";
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, frame->pixels,
                               -static_cast<png_int_32>(frame->pitch()), nullptr)) {
        error = failure(image, path);
        png_image_free(&image);
        return nullptr;
    }
    frame->hasAlpha = transparent ? 1 : 0;
    frame->palette = defaultPalette();
    frame->changed = 1;
    return frame;
}

std::string pngLibraryVersion() {
    return std::string("libpng ") + png_get_libpng_ver(nullptr) + " (built with " PNG_LIBPNG_VER_STRING ")";
}

} // namespace zelk::gfx
