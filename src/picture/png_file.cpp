/*
 * Converts between Image and PNG files through libpng's simplified API. writePng accepts only
 * 8-bit and 32-bit frames and picks a colour-map, BGRA or BGR layout. readPng always decodes to
 * 32-bit BGRA and records whether the file had alpha. Both return false and put a message in error
 * when they fail.
 */
#include "picture/png_file.h"

#include <png.h>

#include <vector>

namespace zelk::picture {
namespace {

std::string failure(const png_image& image, const std::string& path) {
    // libpng puts its reason in image.message; an empty message falls back to a general one.
    return path + ": " + (image.message[0] ? image.message : "PNG error");
}

} // namespace

bool writePng(const Image& picture, const std::string& path, std::string& error) {
    if ((picture.depth != 8 && picture.depth != 32) || picture.width <= 0 ||
        picture.height <= 0 ||
        picture.pixels.size() < static_cast<size_t>(picture.pitch() * picture.height)) {
        error = path + ": only 8- and 32-bit frames can be written";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    // The stride passes the image's pitch, so rows may be longer than width pixels.
    const auto stride = static_cast<png_int_32>(picture.pitch());
    int ok;
    if (picture.depth == 8) {
        // The palette's alpha bytes are not part of the colours (frames never use them
        // as transparency), so the palette is written opaque.
        std::vector<uint32_t> opaque(picture.palette.begin(), picture.palette.end());
        for (uint32_t& c : opaque)
            c |= 0xFF000000u;
        image.format = PNG_FORMAT_BGRA_COLORMAP;
        // libpng reads 256 BGRA colour-map entries from the opaque copy.
        image.colormap_entries = 256;
        ok = png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), stride,
                                     opaque.data());
    } else if (picture.hasAlpha) {
        image.format = PNG_FORMAT_BGRA;
        ok = png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), stride,
                                     nullptr);
    } else {
        // PNG has no "ignore this byte" layout: the alpha bytes are dropped by copying.
        image.format = PNG_FORMAT_BGR;
        // The rows are packed at three bytes per pixel, which is why a stride of 0 is passed
        // below.
        std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * 3 * picture.height);
        uint8_t* out = rgb.data();
        for (int32_t y = 0; y < picture.height; ++y) {
            const uint8_t* p = picture.row(y);
            for (int32_t x = 0; x < picture.width; ++x, p += 4, out += 3)
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
        }
        ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    }
    if (!ok) {
        error = failure(image, path);
        // This frees the state that libpng keeps in image after a failed write.
        png_image_free(&image);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Image& out, std::string& error) {
    out = Image{};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = failure(image, path);
        return false;
    }
    // The file's own format is read before format is overwritten to request the BGRA conversion.
    const bool transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB, as pictures hold pixels
    // Widths and heights above INT32_MAX would turn negative when cast to int32_t, so they are
    // refused first.
    if (image.width > INT32_MAX || image.height > INT32_MAX ||
        !allocateImage(out, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height),
                       32)) {
        error = path + ": picture too large";
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(),
                               static_cast<png_int_32>(out.pitch()), nullptr)) {
        error = failure(image, path);
        png_image_free(&image);
        // The image is reset so the caller never gets partly decoded pixels.
        out = Image{};
        return false;
    }
    out.hasAlpha = transparent;
    return true;
}

std::string pngLibraryVersion() {
    // This reports the library version found at run time next to the header version used at build
    // time; the two differ if another libpng is linked.
    return std::string("libpng ") + png_get_libpng_ver(nullptr) + " (built with " PNG_LIBPNG_VER_STRING ")";
}

} // namespace zelk::picture
