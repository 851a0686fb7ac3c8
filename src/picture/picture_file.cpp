/*
 * Tells picture files apart and reads their declared size straight from the header bytes. Every
 * read goes through byteAt, which returns 0 past the end. A short or empty buffer therefore still
 * gives a kind and a size, with its missing bytes counted as 0.
 */
#include "picture/picture_file.h"

namespace zelk::picture {
namespace {

uint32_t byteAt(const uint8_t* b, size_t size, size_t i) {
    return i < size ? b[i] : 0;
}
uint32_t le16(const uint8_t* b, size_t size, size_t i) {
    return byteAt(b, size, i) | byteAt(b, size, i + 1) << 8;
}
uint32_t le32(const uint8_t* b, size_t size, size_t i) {
    return le16(b, size, i) | le16(b, size, i + 2) << 16;
}
bool isF(const uint8_t* b, size_t size, char second) {
    // Setting bit 0x20 turns ASCII capitals into lower case, so "FD" and "Fd" both match, but the
    // first byte must be a capital F.
    return byteAt(b, size, 0) == 'F' &&
           (byteAt(b, size, 1) | 0x20) == static_cast<uint32_t>(second | 0x20);
}

} // namespace

PictureKind pictureKind(const uint8_t* bytes, size_t size) {
    if (isF(bytes, size, 'D')) return PictureKind::Fd;
    if (isF(bytes, size, 'E')) return PictureKind::Fe;
    if (byteAt(bytes, size, 0) == 'B' && byteAt(bytes, size, 1) == 'M') return PictureKind::Bitmap;
    return PictureKind::Other;
}

PictureSize pictureSize(const uint8_t* b, size_t size) {
    if (byteAt(b, size, 0) == '8' && byteAt(b, size, 1) == 'P')
        return {static_cast<int32_t>(le16(b, size, 2)), static_cast<int32_t>(le16(b, size, 4)), 8};
    if (isF(b, size, 'C') || isF(b, size, 'D') || isF(b, size, 'E'))
        return {static_cast<int32_t>(le16(b, size, 4)), static_cast<int32_t>(le16(b, size, 6)),
                static_cast<int8_t>(byteAt(b, size, 2))};
    // This follows the Windows bitmap header: width at byte 18, height at 22 and bits per pixel at
    // 28.
    return {static_cast<int32_t>(le32(b, size, 18)), static_cast<int32_t>(le32(b, size, 22)),
            static_cast<int16_t>(le16(b, size, 28))};
}

} // namespace zelk::picture
