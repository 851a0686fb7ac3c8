/*
 * Tests the blending primitives used by transitions: the displacement table and displaced copy,
 * the divide, additive and hard-light blends, and the byte copy behind both switch modes. Each
 * test makes frames with the fixture's `frame` command and fills them with raw values. It then
 * calls the gfx function directly, with no script dispatch, and checks pixels read back and, where
 * clipping matters, the recorded change notifications. Case tables give inputs, the expected
 * packed value and a worked channel in a comment.
 */
#include "gfx/gfx_fixture.h"

#include "gfx/transition/transition_ops.h"

#include <cstring>
#include <numeric>

namespace zelk::test {
namespace {

using gfx::Frame;

class TransitionBlend : public GfxTest {};

// Each map byte splits into nibbles: the low one gives dx and the high one gives dy, each as
// (nibble - 8) × strength / 16 truncated toward zero. The -2.5 at entry 0 must come out as -2, not
// -3, and at strength 16 the table is the nibble minus 8 exactly.
TEST_F(TransitionBlend, DisplacementTableTruncatesTowardZero) {
    const gfx::Displacement d5 = gfx::displacementTable(5);
    EXPECT_EQ(d5.dx[0x00], -2); // 5 × -8 / 16 = -2.5
    EXPECT_EQ(d5.dy[0x00], -2);
    EXPECT_EQ(d5.dx[0x0F], 2); // 5 × 7 / 16 = 2.1875
    EXPECT_EQ(d5.dy[0xF0], 2);
    EXPECT_EQ(d5.dx[0x88], 0);
    const gfx::Displacement d16 = gfx::displacementTable(16);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(d16.dx[v], (v & 15) - 8);
        EXPECT_EQ(d16.dy[v], (v >> 4) - 8);
    }
}

TEST_F(TransitionBlend, DisplacementCopiesShiftedSourcePixels) {
    Frame& src = frame(newFrame(4, 4));
    Frame& map = frame(newFrame(4, 4, 8));
    Frame& dst = frame(newFrame(4, 4));
    // Green holds the row and blue holds the column, so a copied pixel shows which source pixel it
    // came from.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            gfx::writeRaw(src, x, y, 0xFF000000u | (y << 8) | x);
    fill(dst, 0xDEADBEEFu);
    // Nibble 7 gives dx 7 - 8 = -1 and nibble 9 gives dy +1, so destination (1, 1) reads source
    // (0, 2), which is 0xFF000200.
    gfx::writeRaw(map, 1, 1, 0x97); // one left, one down
    gfx::writeRaw(map, 2, 1, 0x88); // unshifted
    gfx::writeRaw(map, 0, 3, 0x97); // reads (-1, 4): outside the source
    gfx::displaceCopy(t.rt, src, 0, 0, map, 0, 0, dst, 0, 0, 4, 4, 16);
    EXPECT_EQ(px(dst, 1, 1), 0xFF000200u);
    EXPECT_EQ(px(dst, 2, 1), 0xFF000102u);
    // A sample that falls outside the source writes 0 rather than leaving the destination as it
    // was.
    EXPECT_EQ(px(dst, 0, 3), 0u);
    EXPECT_EQ(px(dst, 3, 3), 0xDEADBEEFu); // map 0 leaves the destination

    // Strength 0: an unshifted copy wherever the map is not 0.
    fill(dst, 0xDEADBEEFu);
    // At strength 0 every shift is 0, so map 0x97 at (0, 3) now copies source (0, 3).
    gfx::displaceCopy(t.rt, src, 0, 0, map, 0, 0, dst, 0, 0, 4, 4, 0);
    EXPECT_EQ(px(dst, 1, 1), 0xFF000101u);
    EXPECT_EQ(px(dst, 0, 3), 0xFF000300u);
    EXPECT_EQ(px(dst, 0, 0), 0xDEADBEEFu);
}

TEST_F(TransitionBlend, DisplacementClipsToAllThreeFrames) {
    Frame& src = frame(newFrame(6, 6));
    Frame& map = frame(newFrame(2, 6, 8));
    Frame& dst = frame(newFrame(6, 6));
    // Map byte 0x88 shifts by (0, 0), so every written pixel is the plain source colour.
    fill(src, 0xFF445566u), fill(map, 0x88);
    changes.clear();
    // The map's 2 columns limit the copy to destination columns 1-2. Map row -1 does not exist, so
    // copying starts at destination row 2, and the destination height stops it after row 5.
    gfx::displaceCopy(t.rt, src, 0, 0, map, 0, -1, dst, 1, 1, 6, 6, 16);
    // my = -1 moves all origins down one row; the map is 2 columns wide.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(px(dst, x, y), x >= 1 && x < 3 && y >= 2 ? 0xFF445566u : 0u) << x << "," << y;
    // The two notifications carry the clipped area's top-left corner and its exclusive
    // bottom-right corner.
    EXPECT_EQ(changes, (std::vector<Change>{{&dst, 1, 2}, {&dst, 3, 6}}));
}

TEST_F(TransitionBlend, DivideBlendWithALayerThatHasAlpha) {
    struct Case {
        const char* what;
        uint32_t base, layer, dest;
        int32_t opacity;
        uint32_t want;
    } cases[] = {
        {"black layer: the base", 0x00405060u, 0xFF000000u, 0x00FFFFFFu, 255, 0xFF405060u},
        {"white layer: every lit channel saturates", 0x00400060u, 0xFFFFFFFFu, 0, 255, 0xFFFF00FFu},
        {"opacity 0: the old destination", 0x00405060u, 0xFF808080u, 0x00112233u, 0, 0xFF112233u},
        // k = 256 - 128 = 128, q = (64 << 8) × 512 >> 16 = 128; (128 × 128 + 0 × 127) / 255 = 64.
        {"half layer, half opacity", 0x00000040u, 0xFF000080u, 0, 128, 0xFF000040u},
        // Opacities outside 0-255 stay within the channel.
        {"opacity beyond 255", 0x00000010u, 0xFF000000u, 0x000000FFu, 1000, 0xFF000000u},
    };
    // Every case makes three new frames. The layer uses mode 2, the form the test name pairs with
    // layer alpha, and each expected result has alpha 0xFF.
    for (const auto& c : cases) {
        Frame& base = frame(newFrame(1, 1));
        Frame& layer = frame(newFrame(1, 1, 32, 2));
        Frame& dst = frame(newFrame(1, 1));
        fill(base, c.base), fill(layer, c.layer), fill(dst, c.dest);
        gfx::divideBlend(t.rt, base, 0, 0, layer, 0, 0, dst, 0, 0, 1, 1, c.opacity);
        EXPECT_EQ(px(dst, 0, 0), c.want) << c.what;
    }
}

TEST_F(TransitionBlend, DivideBlendWithoutLayerAlphaDividesAndStoresTheOpacity) {
    Frame& base = frame(newFrame(1, 1));
    Frame& layer = frame(newFrame(1, 1));
    Frame& dst = frame(newFrame(1, 1));
    Frame& dst8 = frame(newFrame(1, 1, 8));
    fill(base, 0x00C86432u), fill(layer, 0xFF80FF00u);
    // red: 200 × 65536 / (65536 - 128 × 255) = 398 → 255; green: 100 / (1 - 255 × 255 / 65536)
    // = 25700 → 255; blue: 50 × 65536 / 65536 = 50.
    gfx::divideBlend(t.rt, base, 0, 0, layer, 0, 0, dst, 0, 0, 1, 1, 0x7B);
    // Red and green clamp to 255 and blue stays 50, while the alpha byte takes the opacity 0x7B,
    // not the blended value.
    EXPECT_EQ(px(dst, 0, 0), 0x7BFFFF32u);
    gfx::divideBlend(t.rt, base, 0, 0, layer, 0, 0, dst8, 0, 0, 1, 1, 0x7B);
    // An 8-bit destination keeps only the low byte, so only the blue result 0x32 survives.
    EXPECT_EQ(px(dst8, 0, 0), 0x32u);
}

TEST_F(TransitionBlend, AdditiveBlendCases) {
    struct Case {
        const char* what;
        int32_t srcDepth, srcMode;
        uint32_t src, dst;
        int32_t opacity;
        uint32_t want;
    } cases[] = {
        // red: (255 × (255 × 128 / 255 + 16) + 16 × 0) / 255 = 144.
        {"alpha source", 32, 2, 0x80FF0000u, 0x00102030u, 255, 0xFF902030u},
        // red: (128 × (128 + 16) + 16 × 127) / 255 = 80.
        {"alpha source, half opacity", 32, 2, 0x80FF0000u, 0x00102030u, 128, 0xFF502030u},
        {"opaque source", 32, 0, 0x00808080u, 0x00A0A0A0u, 128, 0xFFE0E0E0u},
        {"opaque source saturates", 32, 0, 0x00FFFFFFu, 0x00C8C8C8u, 255, 0xFFFFFFFFu},
        // Palette grey 100 over 200: sum 255, mixed (255 × 51 + 200 × 204) / 255 = 211.
        {"8-bit source", 8, 0, 100, 0x00C8C8C8u, 51, 0xFFD3D3D3u},
    };
    // Unlike divideBlend, addBlend takes the destination first and no runtime. The source depth
    // and mode come from each case, so the same call covers alpha, opaque and palette sources.
    for (const auto& c : cases) {
        Frame& src = frame(newFrame(1, 1, c.srcDepth, c.srcMode));
        Frame& dst = frame(newFrame(1, 1));
        fill(src, c.src), fill(dst, c.dst);
        changes.clear();
        gfx::addBlend(dst, 0, 0, src, 0, 0, 1, 1, c.opacity);
        EXPECT_EQ(px(dst, 0, 0), c.want) << c.what;
        EXPECT_TRUE(changes.empty()) << "the compositor keeps its own dirty rectangle";
    }
}

TEST_F(TransitionBlend, HardLightChannelMultipliesBelowHalfAndScreensAbove) {
    struct Case {
        int32_t s, a, b, want;
    } cases[] = {
        {0, 255, 200, 0},     // black multiplies to 0
        {64, 255, 200, 99},   // about 2 × 64 × 200 / 255
        {128, 255, 255, 255}, // neutral grey keeps white
        {255, 255, 0, 252},   // white screens black up to (almost) white
        {200, 0, 0, -1},      // no alpha over black: the formula dips below 0
    };
    // h(s, a, b) returns a raw int and does no clamping of its own: the last case expects -1, so
    // callers must keep results in range.
    for (const auto& c : cases)
        EXPECT_EQ(gfx::hardLightChannel(c.s, c.a, c.b), c.want) << c.s << "," << c.a << "," << c.b;
}

TEST_F(TransitionBlend, HardLightBlendMixesByOpacityOrStoresIt) {
    Frame& alphaSrc = frame(newFrame(1, 1, 32, 2));
    Frame& plainSrc = frame(newFrame(1, 1));
    Frame& dst = frame(newFrame(1, 1));
    fill(alphaSrc, 0xFF40FF00u); // red 64, green 255, blue 0, alpha 255
    fill(dst, 0x00C80000u);      // red 200, green 0, blue 0
    // Only the red channel shows the multiply branch, 64 over 200. Green shows the screen branch
    // and blue stays 0.
    gfx::hardLightBlend(dst, 0, 0, alphaSrc, 0, 0, 1, 1, 255);
    // red 99; green: h(255, 255, 0) = 252; blue: h(0, 255, 0) = 0.
    EXPECT_EQ(px(dst, 0, 0), 0xFF63FC00u);

    fill(dst, 0x00C80000u);
    // Opacity 0 keeps the destination colour but still writes alpha 0xFF.
    gfx::hardLightBlend(dst, 0, 0, alphaSrc, 0, 0, 1, 1, 0);
    EXPECT_EQ(px(dst, 0, 0), 0xFFC80000u);

    // Without source alpha the channels are h itself (-1 kept at 0) and alpha = opacity.
    fill(plainSrc, 0x00C8C8C8u);
    fill(dst, 0x00000000u);
    // Each channel is h(200, 0, 0) = -1, stored as 0, and the alpha byte is the opacity 0x42.
    gfx::hardLightBlend(dst, 0, 0, plainSrc, 0, 0, 1, 1, 0x42);
    EXPECT_EQ(px(dst, 0, 0), 0x42000000u);
}

// Both switch states, unaligned target offsets, and lengths around 4 and 64 bytes, including 0,
// must copy the same bytes. The source starts at index 5 so it is unaligned too. The 0xEE fill
// shows that nothing outside [offset, offset + n) is written.
TEST_F(TransitionBlend, CopyBytesGivesTheSameBytesInBothModes) {
    std::vector<uint8_t> source(300);
    std::iota(source.begin(), source.end(), uint8_t{1});
    for (bool mmx : {false, true})
        for (size_t offset : {0u, 1u, 3u, 7u})
            for (size_t n : {0u, 1u, 3u, 4u, 63u, 64u, 65u, 200u}) {
                std::vector<uint8_t> target(300, 0xEE);
                gfx::copyBytes(target.data() + offset, source.data() + 5, n, mmx);
                for (size_t i = 0; i < target.size(); ++i) {
                    const bool copied = i >= offset && i < offset + n;
                    ASSERT_EQ(target[i], copied ? source[5 + i - offset] : 0xEE)
                        << "mmx " << mmx << " offset " << offset << " n " << n << " byte " << i;
                }
            }
}

} // namespace
} // namespace zelk::test
