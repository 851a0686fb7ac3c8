#include "text/draw_text.h"

#include "platform/text_codec.h"
#include "text/rasterizer.h"
#include "vm/messages.h"

#include <cstdlib>

namespace zelk::text {
namespace {

constexpr size_t kFaceFieldBytes = 31;

// The font description of one character and where its glyph goes relative to the
// character cell's top-left corner.
struct CharacterFont {
    FontDescription font;
    GlyphMatrix matrix;
    int64_t verticalOffset = 0; // v: used by turned glyphs only
};

} // namespace

std::string faceField(std::string_view nameCp932) {
    size_t end = 0;
    while (end < nameCp932.size() && nameCp932[end] != '\0') {
        const size_t step =
            platform::isCp932Lead(static_cast<unsigned char>(nameCp932[end])) ? 2 : 1;
        if (end + step > kFaceFieldBytes || end + step > nameCp932.size()) break;
        end += step;
    }
    return std::string(nameCp932.substr(0, end));
}

PixelTarget frameTarget(gfx::Frame& frame) {
    PixelTarget t;
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.depth % 8 != 0) return t;
    t.bytesPerPixel = frame.depth / 8;
    if (t.bytesPerPixel < 1 || t.bytesPerPixel > 4) return t;
    t.row0 = frame.row(0);
    t.rowStep = -frame.pitch();
    t.width = frame.width;
    t.height = frame.height;
    t.hasAlpha = frame.hasAlpha != 0;
    return t;
}

// drawText:
// - nothing at all when x or y is negative;
// - a negative cell height means vertical text (cells of its absolute height);
// - each character is a one-byte code, or a lead byte (0x81-0x9F, 0xE0-0xFC) and the
//   byte after it; the text ends at its NUL byte or its end, and a lead byte without a
//   following byte ends it too;
// - the font is the selected face ("@" and the face for vertical text), the fixed face
//   for the middle dot 0x8145; in the smooth and outlined renderings at 8 times the
//   size; vertical text exchanges the font's height and width, and turns its two-byte
//   characters with the glyph matrix (0, -1; 1, 0);
// - each character reports (x, y) and (x + cell width + 4, y + cell height + 4) as
//   changed and advances by its cell (half a cell for one-byte horizontal characters).
void drawTextInto(TextState& state, PixelTarget& target, const gfx::DrawTextRequest& request,
                  std::string_view faceCp932,
                  const std::function<void(int32_t x, int32_t y)>& changed) {
    int64_t x = request.x, y = request.y;
    if (x < 0 || y < 0) return;
    const bool vertical = request.cellHeight < 0;
    const int64_t cellWidth = request.cellWidth;
    const int64_t cellHeight = vertical ? -int64_t(request.cellHeight) : request.cellHeight;
    const bool smooth = request.mode != kPlain;
    const int64_t scale = smooth ? 8 : 1;

    const std::string face = faceField(faceCp932);
    const std::string verticalFace = faceField("@" + face);
    static const std::string kFixedFace = sj("ＭＳ ゴシック");
    const RasterTables tables{state.popcountTable, state.sqrtTable};

    const std::string_view text = request.text;
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        const bool twoByte = platform::isCp932Lead(lead);
        if (twoByte) {
            if (i + 1 >= text.size() || text[i + 1] == '\0') break;
            code = lead << 8 | static_cast<unsigned char>(text[i + 1]);
            i += 2;
        } else {
            i += 1;
        }

        CharacterFont cf;
        if (code == 0x8145)
            cf.font.face = kFixedFace;
        else
            cf.font.face = vertical ? verticalFace : face;
        if (vertical) {
            cf.font.height = (cellWidth / 2) * 2 * scale;
            cf.font.width = (cellHeight / 2) * scale;
            cf.verticalOffset = smooth ? cf.font.height : (cellHeight / 2) * 2;
            if (twoByte) cf.matrix = GlyphMatrix::clockwise();
        } else {
            cf.font.height = cellHeight * scale;
            cf.font.width = (cellWidth / 2) * scale;
        }

        const Glyph& glyph = state.fonts.glyph(cf.font, code, cf.matrix);
        const GlyphBitmap& bitmap = glyph.bitmap;
        int64_t left = bitmap.originX, top = glyph.ascent - int64_t(bitmap.originY);
        if (vertical && twoByte) {
            left = bitmap.originX + cf.verticalOffset - glyph.ascent;
            top = -int64_t(bitmap.originY);
        }
        if (!bitmap.empty()) {
            if (request.mode == kPlain)
                drawPlain(target, x, y, left, top, bitmap, request.colour);
            else if (request.mode == kSmooth)
                drawSmooth(target, tables, x, y, left, top, bitmap, glyph.cells, request.colour,
                           request.background);
            else
                drawOutlined(target, tables, x, y, left, top, bitmap, glyph.cells,
                             static_cast<uint32_t>(request.mode), request.colour,
                             request.outlineColour, request.background);
        }

        // Corners as the 32-bit arithmetic of the positions gives them.
        changed(static_cast<int32_t>(x), static_cast<int32_t>(y));
        changed(static_cast<int32_t>(x + cellWidth + 4), static_cast<int32_t>(y + cellHeight + 4));

        if (vertical)
            y += cellHeight;
        else
            x += twoByte ? cellWidth : cellWidth / 2;
    }
}

void drawText(Runtime& rt, gfx::Frame& frame, const gfx::DrawTextRequest& request) {
    PixelTarget target = frameTarget(frame);
    drawTextInto(textState(rt), target, request, rt.env.fontName,
                 [&](int32_t cx, int32_t cy) { gfx::markFrameChanged(rt, frame, cx, cy); });
}

} // namespace zelk::text
