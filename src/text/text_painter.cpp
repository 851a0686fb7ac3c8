/*
 * Lets the platform draw dialog text with the runtime's own smooth glyph renderer, writing
 * straight into a 32-bit ARGB picture.
 */
#include "text/text_painter.h"

#include "text/draw_text.h"

namespace zelk::text {

void RuntimeTextPainter::drawText(platform::ArgbPicture& picture, int x, int y,
                                  std::string_view textCp932, std::string_view faceCp932,
                                  int cellWidth, int cellHeight, uint32_t colour) {
    PixelTarget target;
    // A picture with no pixels, no area or a stride below its width leaves the target at its
    // defaults, and the request is still passed on.
    if (picture.pixels && picture.width > 0 && picture.height > 0 &&
        picture.stride >= picture.width) {
        target.row0 = reinterpret_cast<uint8_t*>(picture.pixels);
        // Stride counts pixels, so the row step in bytes is four times it; a stride of 640 gives
        // 2560.
        target.rowStep = int64_t(picture.stride) * 4;
        target.width = picture.width;
        target.height = picture.height;
        target.bytesPerPixel = 4;
    }
    // The colour's top byte is masked off, leaving only the low 24 bits.
    gfx::DrawTextRequest request{kSmooth, 0,  x,         y,         textCp932, colour & 0xFFFFFFu,
                                 0,       -1, cellWidth, cellHeight};
    drawTextInto(state_, target, request, faceCp932, [](int32_t, int32_t) {});
}

} // namespace zelk::text
