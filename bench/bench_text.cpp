// drawText of one line of 40 Japanese characters in 24-pixel cells with the installed
// IPA Gothic, in the plain, smooth and outlined renderings: cold (every cache emptied
// before each line, so faces are found and glyphs rendered again) and cached.  Beside
// it the same glyphs rendered by FreeType's own anti-aliasing (FT_RENDER_MODE_NORMAL at
// 24 pixels) and blended into the same kind of 32-bit buffer with their coverage as
// alpha, in the same run.  Items are characters.
#include "gfx/frame/frame.h"
#include "gfx/gfx_state.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "platform/text_codec.h"
#include "text/draw_text.h"
#include "text/text_state.h"
#include "vm/runtime.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

namespace {

// The cell size in pixels, shared by drawText and the FreeType reference.
constexpr int32_t kCell = 24;
const char* const kLineUtf8 =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじ";

// One runtime with graphics and text attached, a 32-bit frame and the line in CP932, built once
// and reused by every DrawTextLine run.
struct TextBench {
    zelk::platform::ManualClock clock;
    zelk::platform::HeadlessUi ui{nullptr};
    zelk::platform::HeadlessInput input;
    zelk::Runtime rt{zelk::platform::Platform{&clock, &ui, &input}};
    zelk::gfx::Frame frame;
    // Converted to CP932 because drawText receives the line in that encoding, while the FreeType
    // benchmark decodes the UTF-8 form.
    std::string line = zelk::platform::utf8ToCp932(kLineUtf8);

    TextBench() {
        zelk::gfx::attachGfx(rt);
        zelk::text::attachText(rt);
        rt.env.fontName = zelk::platform::utf8ToCp932("IPAゴシック");
        // 40 cells of 24 pixels plus a 16-pixel margin: 976 by 40 pixels at 32 bits.
        zelk::gfx::allocateFrameStorage(frame, 40 * kCell + 16, kCell + 16, 32);
    }
    // Each call draws the whole line into the same frame, over what the previous call left.
    void draw(int32_t mode) {
        zelk::gfx::DrawTextRequest r{mode, 0, 4, 4, line, 0xFFFFFF, 0x202020, 0, kCell, kCell};
        zelk::text::drawText(rt, frame, r);
    }
};

TextBench& bench() {
    // A function-local static, so the font and frame set-up happen once, and caches filled by one
    // run stay warm for the next.
    static TextBench b;
    return b;
}

void DrawTextLine(benchmark::State& state) {
    const int32_t modes[] = {zelk::text::kPlain, zelk::text::kSmooth,
                             static_cast<int32_t>(zelk::text::kOutlineKernel)};
    // range(0) from 0 to 2 picks the plain, smooth or outlined rendering.
    const int32_t mode = modes[state.range(0)];
    const bool cold = state.range(1) != 0;
    TextBench& b = bench();
    // The draw before the loop fills the caches, so the cached case measures only hits; in the
    // cold case clearCaches undoes this on every iteration.
    b.draw(mode);
    for (auto _ : state) {
        // Clearing happens inside the timed loop, so its cost is part of the cold figure.
        if (cold) zelk::text::textState(b.rt).fonts.clearCaches();
        b.draw(mode);
        benchmark::ClobberMemory();
    }
    // Items are characters: 40 per line.
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(DrawTextLine)
    ->ArgNames({"mode", "cold"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// FreeType's anti-aliased glyphs of the same line, blended by coverage.
void FreeTypeNormalBlend(benchmark::State& state) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    if (!file || FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) != 0) {
        state.SkipWithError("IPA Gothic not found");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, kCell);
    std::vector<uint32_t> codes;
    const std::string utf8 = kLineUtf8;
    // Decodes UTF-8 by hand, taking the sequence length from the lead byte. A lead byte from 0xE0
    // to 0xEF gives n = 3 and the mask 0x3F >> 2 = 0x0F; the two continuation bytes add six bits
    // each, 16 bits in all.
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k)
            cp = cp << 6 | (utf8[i + k] & 0x3F);
        codes.push_back(cp);
        i += n;
    }
    const int width = 40 * kCell + 16, height = kCell + 16;
    // The same size as the frame in DrawTextLine, cleared once, so each pass blends over the
    // previous pass's pixels.
    std::vector<uint32_t> buffer(static_cast<size_t>(width) * height, 0);
    const uint32_t colour = 0xFFFFFF;
    for (auto _ : state) {
        int penX = 4;
        for (uint32_t cp : codes) {
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot g = face->glyph;
                // The baseline sits at y = 4 + 24 - 4 = 24, and bitmap_top counts rows above it:
                // for example, bitmap_top 20 gives y0 = 4.
                const int x0 = penX + g->bitmap_left, y0 = 4 + kCell - 4 - g->bitmap_top;
                for (unsigned r = 0; r < g->bitmap.rows; ++r) {
                    const int y = y0 + static_cast<int>(r);
                    // Rows and columns outside the buffer are skipped, as are pixels with zero
                    // coverage, which would leave the destination unchanged.
                    if (y < 0 || y >= height) continue;
                    const uint8_t* src =
                        g->bitmap.buffer + static_cast<ptrdiff_t>(r) * g->bitmap.pitch;
                    uint32_t* dst = buffer.data() + static_cast<size_t>(y) * width;
                    for (unsigned c = 0; c < g->bitmap.width; ++c) {
                        const int x = x0 + static_cast<int>(c);
                        const uint32_t a = src[c];
                        if (x < 0 || x >= width || a == 0) continue;
                        const uint32_t d = dst[x];
                        uint32_t out = 0;
                        // Blends the three colour bytes at bits 0, 8 and 16 by coverage and leaves
                        // the top byte 0. With colour 255, destination 0 and coverage 128 this
                        // gives 128 × 255 / 255 = 128.
                        for (int s = 0; s < 24; s += 8) {
                            const uint32_t fc = (colour >> s) & 0xFF, dc = (d >> s) & 0xFF;
                            out |= ((fc * a + dc * (255 - a)) / 255) << s;
                        }
                        dst[x] = out;
                    }
                }
            }
            // Advances by a fixed cell, not by the glyph's own advance, matching the 24-pixel
            // cells of drawText.
            penX += kCell;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
}
BENCHMARK(FreeTypeNormalBlend)->Unit(benchmark::kMicrosecond);

} // namespace
