#include "text/font_system.h"

#include "platform/text_codec.h"
#include "text/font_faces.h"

#include FT_GLYPH_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace zelk::text {
namespace {

// The first code point of a UTF-8 string (U+FFFD when there is none).
uint32_t firstCodePoint(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    if (n == 0) return 0xFFFD;
    if (p[0] < 0x80) return p[0];
    int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : -1;
    if (extra < 0 || n < static_cast<size_t>(extra) + 1) return 0xFFFD;
    uint32_t cp = p[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i)
        cp = cp << 6 | (p[i] & 0x3F);
    return cp;
}

// cp932 character code to Unicode through the runtime's converter.
uint32_t unicodeOf(uint32_t code) {
    char bytes[2];
    size_t n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code);
    return firstCodePoint(platform::cp932ToUtf8(std::string_view(bytes, n)));
}

// The glyph the face shows for a character in vertical text: its vertical alternate
// (the 'vert' feature) where it has one.
FT_UInt verticalGlyph(LoadedFace& face, uint32_t unicode) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_codepoints(buffer, &unicode, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(buffer);
    const hb_feature_t vert{HB_TAG('v', 'e', 'r', 't'), 1, 0, static_cast<unsigned>(-1)};
    hb_shape(face.shaper, buffer, &vert, 1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const FT_UInt glyph = count ? info[0].codepoint : FT_Get_Char_Index(face.face, unicode);
    hb_buffer_destroy(buffer);
    return glyph;
}

// Whole pixels from 26.6 metrics, rounding up (FreeType rounds grid-fitted metrics
// so already).
int32_t ceilPixels(FT_Pos v) {
    return static_cast<int32_t>((v + 63) >> 6);
}
int32_t floorPixels(FT_Pos v) {
    return static_cast<int32_t>(v >> 6);
}

// 26.6 pixels of one em at this scale.
FT_Long emPixels64(const LoadedFace& face, FT_Fixed scale) {
    return FT_MulFix(face.face->units_per_EM, scale);
}

GlyphBitmap copyMono(const FT_Bitmap& b, FT_Int left, FT_Int top) {
    GlyphBitmap out;
    if (b.pixel_mode != FT_PIXEL_MODE_MONO || b.width == 0 || b.rows == 0) return out;
    out.width = static_cast<int32_t>(b.width);
    out.height = static_cast<int32_t>(b.rows);
    out.pitch = ((out.width + 31) / 32) * 4;
    out.originX = left;
    out.originY = top;
    out.bits.assign(static_cast<size_t>(out.pitch) * out.height, 0);
    const size_t rowBytes = (static_cast<size_t>(out.width) + 7) / 8;
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00 >> (((out.width - 1) & 7) + 1));
    for (int32_t r = 0; r < out.height; ++r) {
        const unsigned char* src =
            b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(r) * b.pitch
                         : b.buffer + static_cast<ptrdiff_t>(out.height - 1 - r) * -b.pitch;
        uint8_t* dst = out.bits.data() + static_cast<size_t>(r) * out.pitch;
        std::memcpy(dst, src, rowBytes);
        dst[rowBytes - 1] &= lastMask;
    }
    return out;
}

FT_Matrix ftMatrix(const GlyphMatrix& m) {
    return FT_Matrix{m.xx * 0x10000L, m.xy * 0x10000L, m.yx * 0x10000L, m.yy * 0x10000L};
}

} // namespace

// The bytes a cached glyph may take: its bitmap, and at most as much again for its
// cells (a cell's coverage byte stands for 64 bits of the bitmap, its 64 bits for 64).
size_t FontSystem::entryBytes(const Glyph& glyph, const GlyphKey& key) {
    return 2 * glyph.bitmap.bits.size() + sizeof(CachedGlyph) + key.face.size();
}

size_t FontSystem::GlyphKeyHash::operator()(const GlyphKey& k) const {
    size_t h = std::hash<std::string>()(k.face);
    auto mix = [&h](uint64_t v) {
        h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    };
    mix(static_cast<uint64_t>(k.height));
    mix(static_cast<uint64_t>(k.width));
    mix(k.code);
    mix(static_cast<uint64_t>((k.matrix.xx + 1) | (k.matrix.xy + 1) << 2 | (k.matrix.yx + 1) << 4 |
                              (k.matrix.yy + 1) << 6));
    return h;
}

FontSystem::FontSystem(FontOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(options_)) {}

FontSystem::~FontSystem() = default;

void FontSystem::clearCaches() {
    glyphs_.clear();
    glyphIndex_.clear();
    glyphBytes_ = 0;
    impl_->dropFaces();
    impl_->tables.clear();
}

const Glyph& FontSystem::glyph(const FontDescription& font, uint32_t code,
                               const GlyphMatrix& matrix) {
    GlyphKey key{font.face, font.height, font.width, code, matrix};
    if (auto it = glyphIndex_.find(key); it != glyphIndex_.end()) {
        glyphs_.splice(glyphs_.begin(), glyphs_, it->second);
        return it->second->glyph;
    }
    Glyph made = render(font, code, matrix);
    const size_t bytes = entryBytes(made, key);
    glyphs_.push_front(CachedGlyph{key, std::move(made)});
    glyphIndex_.emplace(std::move(key), glyphs_.begin());
    glyphBytes_ += bytes;
    while (glyphBytes_ > kGlyphCacheBytes && glyphs_.size() > 1) {
        const CachedGlyph& old = glyphs_.back();
        glyphBytes_ -= entryBytes(old.glyph, old.key);
        glyphIndex_.erase(old.key);
        glyphs_.pop_back();
    }
    return glyphs_.front().glyph;
}

// A glyph as the Windows font engine gives it for the font description:
// - the height is the cell height (ascender - descender, as FreeType's cell size
//   request measures it) or, negative, the em height; the width scales the face so
//   that its average character width (OS/2 xAvgCharWidth) takes that many pixels;
// - a face name beginning with "@" is the vertical face: its two-byte characters are
//   the vertical alternates turned 90 degrees counter-clockwise and moved so that they
//   lie in the em box with the baseline below them, their original ascent at the left
//   edge of the cell: as fonts made for vertical writing are on Windows.  Scaled in
//   that turned position, the font's height becomes the glyph's width and the width
//   its height;
// - the glyph matrix then applies to that outline (the glyph origin stays fixed), and
//   the result is rendered as a 1-bit bitmap.
Glyph FontSystem::render(const FontDescription& font, uint32_t code, const GlyphMatrix& matrix) {
    Glyph out;
    const int64_t height = font.height, width = std::abs(font.width);
    if (height == 0 || std::abs(height) > kMaxFontPixels || width > kMaxFontPixels) return out;
    const bool vertical = !font.face.empty() && font.face[0] == '@';
    LoadedFace* face = impl_->faceNamed(vertical ? font.face.substr(1) : font.face);
    if (!face) return out;

    const FT_Fixed heightScale =
        height > 0 ? FT_DivFix(static_cast<FT_Long>(height) * 64, face->cellUnits)
                   : FT_DivFix(static_cast<FT_Long>(-height) * 64, face->face->units_per_EM);
    const FT_Fixed widthScale =
        width == 0 ? heightScale : FT_DivFix(static_cast<FT_Long>(width) * 64, face->averageWidth);
    // Faces with odd metrics can turn modest sizes into enormous ones.
    const FT_Long maxEm = static_cast<FT_Long>(2 * kMaxFontPixels) * 64;
    if (heightScale <= 0 || widthScale <= 0 || emPixels64(*face, heightScale) > maxEm ||
        emPixels64(*face, widthScale) > maxEm)
        return out;

    FT_Size upright = impl_->activeSize(*face, widthScale, heightScale);
    if (!upright) return out;
    const int32_t ascent = ceilPixels(upright->metrics.ascender);
    out.ascent = ascent;

    const uint32_t unicode = unicodeOf(code);
    const bool turned = vertical && code > 0xFF;
    FT_UInt glyphIndex = 0;
    FT_Matrix m = ftMatrix(matrix);
    FT_Vector delta{0, 0};
    if (turned) {
        // The vertical face's outline: turned counter-clockwise, (x, y) -> (-y, x), at the
        // exchanged scales, then moved by t = (ascent of the turned scales, ascent - cell
        // height).  The glyph matrix applies after that: M (R p + t) = (M R) p + M t.
        FT_Size turnedSize = impl_->activeSize(*face, heightScale, widthScale);
        if (!turnedSize) return out;
        const int32_t cellHeight = height > 0 ? static_cast<int32_t>(height)
                                              : ascent - floorPixels(upright->metrics.descender);
        const FT_Vector t{static_cast<FT_Pos>(ceilPixels(turnedSize->metrics.ascender)) * 64,
                          static_cast<FT_Pos>(ascent - cellHeight) * 64};
        FT_Matrix counterClockwise{0, -0x10000L, 0x10000L, 0};
        FT_Matrix_Multiply(&m, &counterClockwise); // counterClockwise = M R
        delta = t;
        FT_Vector_Transform(&delta, &m);
        m = counterClockwise;
        glyphIndex = verticalGlyph(*face, unicode);
    } else {
        impl_->activeSize(*face, widthScale, heightScale);
        glyphIndex = FT_Get_Char_Index(face->face, unicode);
    }

    FT_Set_Transform(face->face, &m, &delta);
    const bool loaded =
        FT_Load_Glyph(face->face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0 &&
        FT_Render_Glyph(face->face->glyph, FT_RENDER_MODE_MONO) == 0;
    FT_Set_Transform(face->face, nullptr, nullptr);
    if (loaded) {
        const FT_GlyphSlot slot = face->face->glyph;
        out.bitmap = copyMono(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    }
    return out;
}

} // namespace zelk::text
