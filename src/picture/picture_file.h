#pragma once
#include <cstddef>
#include <cstdint>

namespace zelk::picture {

// The kinds of picture file bmpload tells apart by their first two bytes.
enum class PictureKind { Bitmap, Fd, Fe, Other };
PictureKind pictureKind(const uint8_t* bytes, size_t size);

// Width, height and depth as the header of a picture file gives them, before any
// decoding: "8P" (8-bit), "FC"/"FD"/"FE" (second letter in either case) and anything
// else read as a Windows bitmap.  Bytes past the end of the file count as 0.
struct PictureSize {
    int32_t width, height, depth;
};
PictureSize pictureSize(const uint8_t* bytes, size_t size);

} // namespace zelk::picture
