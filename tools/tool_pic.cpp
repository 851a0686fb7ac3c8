// zelk-tool pic IN OUT: converts a picture; the extensions of IN and OUT choose the
// formats (the table kFormats below; a new format is one more entry there).
//
//   .bmp read:   drawn the way bmpload draws it into a 32-bit frame: the pure-blue key
//                of 8- and 24-bit pictures becomes transparent, 16-bit pictures are
//                opaque, 32-bit pictures keep their alpha bytes.
//   .png read:   any PNG.
//   .png write:  RGBA when some pixel is not opaque, else RGB.
//   .bmp write:  24 bits when every pixel is opaque or fully transparent, the
//                transparent ones written as the pure-blue key; 32 bits with the alpha
//                bytes otherwise.
//   .fd/.fe read:  the decoded picture; pictures without an alpha plane are opaque.
//   .fd/.fe write: with an alpha plane (depth 32) when some pixel is not opaque, else
//                  colours only (depth 24).
#include "tool_registry.h"

#include "picture/bmp_decoder.h"
#include "picture/bmp_encoder.h"
#include "picture/compressed_picture.h"
#include "picture/picture_encoder.h"
#include "picture/picture_file.h"
#include "picture/png_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace zelk::tool {
namespace {

using picture::Image;

constexpr const char* kUsage = "usage: zelk-tool pic IN OUT   (formats by extension: .bmp .png .fd .fe)\n";

using Reader = std::unique_ptr<Image> (*)(const std::string& path);
using Writer = bool (*)(Image& picture, const std::string& path);

// Prints the message and returns nullptr, so a reader can write `return fail(...)`.
std::unique_ptr<Image> fail(const std::string& message) {
    std::fprintf(stderr, "zelk-tool pic: %s\n", message.c_str());
    return nullptr;
}

// Returns false only when the file cannot be opened.
bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Returns true when every alpha byte is 0xFF; an image with no pixels counts as opaque.
bool allOpaque(const Image& f) {
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x)
            if ((f.row32(y)[x] >> 24) != 0xFF) return false;
    return true;
}

// Checks the file kind before decoding. The header size is read only so the error message can show
// it.
std::unique_ptr<Image> readBmp(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) return fail("cannot read " + path);
    if (picture::pictureKind(bytes.data(), bytes.size()) != picture::PictureKind::Bitmap)
        return fail(path + " is not a Windows bitmap");
    picture::PictureSize size = picture::pictureSize(bytes.data(), bytes.size());
    auto image = std::make_unique<Image>();
    if (!picture::decodeBmp(bytes.data(), bytes.size(), *image))
        return fail(path + ": unusable size " + std::to_string(size.width) + "x" +
                    std::to_string(size.height));
    // hasAlpha follows the decoded pixels, so a bitmap with the blue key becomes transparent only
    // where keyed pixels exist.
    image->hasAlpha = !allOpaque(*image);
    return image;
}

// This changes the caller's image: transparent pixels are rewritten and hasAlpha is reset.
bool writeBmp(Image& picture, const std::string& path) {
    bool binary = true;
    // The outer condition stops scanning once one partly transparent pixel has been seen.
    for (int32_t y = 0; y < picture.height && binary; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            uint32_t a = picture.row32(y)[x] >> 24;
            if (a != 0 && a != 0xFF) binary = false;
        }
    if (binary) {
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) {
                uint32_t& p = picture.row32(y)[x];
                // Each fully transparent pixel becomes opaque pure blue, so 0x00123456 becomes
                // 0xFF0000FF and is read back as transparent.
                if ((p >> 24) == 0) p = 0xFF0000FF;
            }
    }
    // hasAlpha false selects the 24-bit form described above; true keeps the alpha bytes.
    picture.hasAlpha = !binary;
    std::vector<uint8_t> file = picture::encodeBmp(picture);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out) std::fprintf(stderr, "zelk-tool pic: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

std::unique_ptr<Image> readPngFile(const std::string& path) {
    std::string error;
    auto image = std::make_unique<Image>();
    if (!picture::readPng(path, *image, error)) return fail(error);
    return image;
}

bool writePngFile(Image& picture, const std::string& path) {
    // hasAlpha is recomputed from the pixels, so an all-opaque picture is written as RGB whatever
    // the reader set.
    picture.hasAlpha = !allOpaque(picture);
    std::string error;
    if (picture::writePng(picture, path, error)) return true;
    std::fprintf(stderr, "zelk-tool pic: %s\n", error.c_str());
    return false;
}

// A damaged stream is not fatal: a warning is printed and whatever was decoded is used.
std::unique_ptr<Image> readCompressed(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) return fail("cannot read " + path);
    picture::DecodedPicture decoded;
    if (!picture::decodeCompressedPicture(bytes.data(), bytes.size(), decoded))
        return fail(path + " is not an FD or FE picture");
    if (!decoded.complete) std::fprintf(stderr, "zelk-tool pic: %s is damaged; decoded what it holds\n", path.c_str());
    auto image = std::make_unique<Image>();
    // Non-positive sizes are refused before allocating, and the same message covers a failed
    // allocation.
    if (decoded.width <= 0 || decoded.height <= 0 ||
        !picture::allocateImage(*image, decoded.width, decoded.height, 32))
        return fail(path + ": unusable size " + std::to_string(decoded.width) + "x" +
                    std::to_string(decoded.height));
    // Depth 32 keeps its alpha bytes. Any other depth is forced opaque: 0x00123456 becomes
    // 0xFF123456.
    const bool alpha = decoded.depth == 32;
    for (int32_t y = 0; y < decoded.height; ++y)
        for (int32_t x = 0; x < decoded.width; ++x) {
            uint32_t p = decoded.pixels[static_cast<size_t>(y) * static_cast<size_t>(decoded.width) + static_cast<size_t>(x)];
            image->row32(y)[x] = alpha ? p : (p | 0xFF000000u);
        }
    image->hasAlpha = alpha;
    return image;
}

bool writeCompressed(Image& picture, const std::string& path, bool fe) {
    // The encoders take packed rows, so the image is copied into a width * height buffer first.
    std::vector<uint32_t> pixels(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        std::copy_n(picture.row32(y), picture.width, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width));
    // An alpha plane is written only when some pixel is not fully opaque.
    const bool alpha = !allOpaque(picture);
    std::vector<uint8_t> file = fe ? picture::encodeFe(pixels.data(), picture.width, picture.height, alpha)
                                   : picture::encodeFd(pixels.data(), picture.width, picture.height, alpha);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) std::fprintf(stderr, "zelk-tool pic: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// These adapt writeCompressed to the Writer signature used in kFormats.
bool writeFd(Image& picture, const std::string& path) { return writeCompressed(picture, path, false); }
bool writeFe(Image& picture, const std::string& path) { return writeCompressed(picture, path, true); }

// One row of kFormats. A null reader or writer makes picMain refuse that direction.
struct Format {
    const char* extension;
    Reader read;  // nullptr: cannot be read
    Writer write; // nullptr: cannot be written
};

// fd and fe share a reader because decodeCompressedPicture takes either format.
const Format kFormats[] = {
    {"bmp", readBmp, writeBmp},
    {"png", readPngFile, writePngFile},
    {"fd", readCompressed, writeFd},
    {"fe", readCompressed, writeFe},
};

// Matches the extension without regard to case, so "A.PNG" finds the png entry; no dot or an
// unknown extension gives nullptr.
const Format* formatOf(const std::string& path) {
    size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Format& f : kFormats)
        if (ext == f.extension) return &f;
    return nullptr;
}

int picMain(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const Format* in = formatOf(args[0]);
    const Format* out = formatOf(args[1]);
    // Both formats are checked before anything is read, so a bad output name fails without opening
    // the input.
    if (!in || !in->read) {
        std::fprintf(stderr, "zelk-tool pic: cannot read this kind of file: %s\n%s",
                     args[0].c_str(), kUsage);
        return 2;
    }
    if (!out || !out->write) {
        std::fprintf(stderr, "zelk-tool pic: cannot write this kind of file: %s\n%s",
                     args[1].c_str(), kUsage);
        return 2;
    }
    std::unique_ptr<Image> picture = in->read(args[0]);
    if (!picture) return 1;
    // The writer may change the picture, for example writeBmp rewrites transparent pixels, which
    // is why it is passed by reference.
    return out->write(*picture, args[1]) ? 0 : 1;
}

const Registration kPic("pic", "convert a picture between BMP, PNG, FD and FE (formats by extension)", picMain,
                        "pic IN OUT");

} // namespace
} // namespace zelk::tool
