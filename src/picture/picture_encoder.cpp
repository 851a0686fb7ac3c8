/*
 * The public encoders share one path. It checks the size, turns the pixels into bottom-up colours
 * and lets the format's colour encoder fill a bit writer. It then adds the alpha plane when asked
 * and puts the 16-byte header before the finished bits.
 */
#include "picture/picture_encoder.h"

#include "picture/compressed_picture.h"
#include "picture/fd_alpha_plane.h"
#include "picture/picture_encoder_colours.h"

namespace zelk::picture {

namespace {

using ColourEncoder = void (*)(const EncoderPicture&, PictureBitWriter&);

std::vector<uint8_t> encodePicture(char letter, ColourEncoder encodeColours, const uint32_t* pixels,
                                   int32_t width, int32_t height, bool withAlpha) {
    // The limits match the header's 16-bit width and height fields, and the product is taken in 64
    // bits so that 65535 * 65535 cannot overflow.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF ||
        static_cast<int64_t>(width) * height > kMaxCompressedPicturePixels)
        return {};
    EncoderPicture picture = makeEncoderPicture(pixels, width, height);
    PictureBitWriter stream;
    encodeColours(picture, stream);
    if (withAlpha) {
        // The alpha plane runs over the pixels in storage order, bottom row first.
        std::vector<uint32_t> stored(static_cast<size_t>(picture.total));
        // Row 0 of storage is the picture's last row: with height 3, stored row 0 takes pixels row
        // 2.
        for (int64_t row = 0; row < height; ++row)
            for (int64_t c = 0; c < width; ++c)
                stored[row * width + c] = pixels[(height - 1 - row) * width + c];
        writeAlphaPlane(stream, stored.data(), picture.total);
    }
    std::vector<uint8_t> file;
    // Depth 24 marks a picture without alpha.
    appendPictureHeader(file, letter, withAlpha ? kAlphaPictureDepth : 24, width, height);
    std::vector<uint8_t> bits = stream.finish();
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

} // namespace

std::vector<uint8_t> encodeFd(const uint32_t* pixels, int32_t width, int32_t height,
                              bool withAlpha) {
    return encodePicture('D', encodeFdColours, pixels, width, height, withAlpha);
}

std::vector<uint8_t> encodeFe(const uint32_t* pixels, int32_t width, int32_t height,
                              bool withAlpha) {
    return encodePicture('E', encodeFeColours, pixels, width, height, withAlpha);
}

} // namespace zelk::picture
