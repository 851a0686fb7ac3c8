// The picture library on its own: this program links zelk_picture and nothing else of
// zelk, so any part of the library that needed the script machine or frames would fail
// to link.  It round-trips one picture through each format and exits non-zero when a
// format gives back other pixels.
#include "picture/bmp_decoder.h"
#include "picture/bmp_encoder.h"
#include "picture/compressed_picture.h"
#include "picture/picture_encoder.h"
#include "picture/picture_file.h"
#include "picture/png_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace zelk::picture;

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "picture alone: %s\n", what);
        ++failures;
    }
}

} // namespace

int main() {
    Image image;
    expect(allocateImage(image, 7, 5, 32), "allocateImage");
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.row32(y)[x] = 0xFF000000u | uint32_t(x * 37 + 1) << 16 | uint32_t(y * 51) << 8 |
                                uint32_t(x * y + 3);
    const std::vector<uint32_t> pixels(image.row32(0), image.row32(0) + 7 * 5);

    std::vector<uint8_t> bmp = encodeBmp(image);
    expect(pictureKind(bmp.data(), bmp.size()) == PictureKind::Bitmap, "bitmap kind");
    Image fromBmp;
    expect(decodeBmp(bmp.data(), bmp.size(), fromBmp) && fromBmp.pixels == image.pixels,
           "bitmap round trip");

    for (auto encode : {encodeFd, encodeFe}) {
        std::vector<uint8_t> file = encode(pixels.data(), 7, 5, true);
        DecodedPicture decoded;
        expect(decodeCompressedPicture(file.data(), file.size(), decoded) && decoded.complete &&
                   decoded.pixels == pixels,
               "FD/FE round trip");
    }

    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/zelk-picture-alone-" +
                             std::to_string(getpid()) + ".png";
    std::string error;
    Image fromPng;
    expect(writePng(image, path, error) && readPng(path, fromPng, error) &&
               fromPng.pixels == image.pixels,
           "PNG round trip");
    std::remove(path.c_str());
    expect(!pngLibraryVersion().empty(), "libpng version");
    return failures == 0 ? 0 : 1;
}
