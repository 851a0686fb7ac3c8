#pragma once
#include <cstdint>
#include <string_view>

namespace zelk::platform {

// A picture in memory for the platform's own windows (dialogs): 0xAARRGGBB pixels, top
// row first, `stride` pixels from one row to the next.
struct ArgbPicture {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;
};

// Draws text with the runtime's own glyph renderer, so that dialogs show the faces the
// game draws with.  Implemented by the text subsystem and handed to the platform.
class TextPainter {
  public:
    virtual ~TextPainter() = default;

    // Draws cp932 text anti-aliased in `colour` (0x00RRGGBB) over the picture's pixels,
    // the first character cell's top-left corner at (x, y).  A two-byte character takes
    // a cell of cellWidth x cellHeight pixels, a one-byte character one of half that
    // width.  `face` is a face name in cp932; a name no installed face has is drawn with
    // the closest face.  Pixels outside the picture are left alone.  The pixels written
    // get alpha 0.
    virtual void drawText(ArgbPicture& picture, int x, int y, std::string_view textCp932,
                          std::string_view faceCp932, int cellWidth, int cellHeight,
                          uint32_t colour) = 0;
};

// The width in pixels that drawText advances over the text: cellWidth for each
// two-byte character, cellWidth / 2 for each one-byte one.
int textAdvance(std::string_view textCp932, int cellWidth);

} // namespace zelk::platform
