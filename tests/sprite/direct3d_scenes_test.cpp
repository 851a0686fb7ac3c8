// The Direct3D composition drawn by the reference rasterizer: each scene's picture
// against pixels computed from the composition's formulas and the device rules
// (docs/direct3d.md): texel-exact unscaled sprites, the green key, alpha and 8-bit
// frames, opacity, masks, additive and hard-light blends, scaling, rotation, the
// downscaled texture of big frames, texture uploads, device loss and link loops.
#include "sprite_fixture.h"

#include "gfx/transition/transition_blend_modes.h"
#include "raster/software_device.h"
#include "sprite/direct3d_device.h"
#include "sprite/direct3d_textures.h"
#include "sprite/display_list.h"

#include <cmath>

namespace zelk::test {
namespace {

using gfx::Frame;

constexpr int32_t kW = 64, kH = 48;

// round(v / 255), halves up.
uint32_t div255(uint32_t v) {
    return (2 * v + 255) / 510;
}
uint32_t ch(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}
// Source colour c with alpha a over d; the back buffer's alpha is not shown.
uint32_t over(uint32_t c, uint32_t a, uint32_t d) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8)
        out |= div255(ch(c, s) * a + ch(d, s) * (255 - a)) << s;
    return out;
}
uint32_t added(uint32_t c, uint32_t a, uint32_t d) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8)
        out |= std::min<uint32_t>(255, ch(d, s) + div255(ch(c, s) * a)) << s;
    return out;
}

class Direct3DScenes : public SpriteTest {
  protected:
    Direct3DScenes() { EXPECT_EQ(makeScreen(kW, kH, 16), 2); }

    // Composes with the whole screen dirty and returns the shown picture.
    std::vector<uint32_t> draw() {
        sprite::markWholeScreenDirty(rt());
        tick();
        EXPECT_FALSE(rt().renderRequested) << "the scene should have been presented";
        return shown();
    }
    static uint32_t at(const std::vector<uint32_t>& px, int x, int y) {
        return px[static_cast<size_t>(y * kW + x)];
    }
    int32_t solid(int32_t w, int32_t h, uint32_t colour, int32_t mode = 0) {
        const int32_t f = newFrame(w, h, 32, mode);
        fill(frame(f), colour);
        return f;
    }
    raster::SoftwareDevice& device() { return *st().d3d.software; }
};

TEST_F(Direct3DScenes, UnscaledSpritesShowTheirTexelsExactlyWithTheGreenKey) {
    const int32_t f = newFrame(7, 5);
    randomFill(frame(f));                       // alpha bytes of a frame without alpha are ignored
    gfx::writeRaw(frame(f), 2, 1, 0x1200FF00u); // pure green, whatever the alpha byte
    gfx::writeRaw(frame(f), 3, 1, 0xFF00FF01u); // not pure green
    place(f, 10, 20, 0);
    const auto px = draw();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t want = 0;
            if (x >= 10 && x < 17 && y >= 20 && y < 25) {
                const uint32_t p = frame(f).row32(y - 20)[x - 10] & 0xFFFFFF;
                want = p == 0x00FF00 ? 0 : p;
            }
            ASSERT_EQ(at(px, x, y), want) << x << "," << y;
        }
}

TEST_F(Direct3DScenes, AlphaFramesAndOpacityBlendOverTheSpritesBelow) {
    place(solid(kW, kH, 0xFFC08040u), 0, 0, 0);
    const int32_t a = newFrame(4, 4, 32, 2);
    randomFill(frame(a));
    const int32_t b = newFrame(4, 4);
    randomFill(frame(b), 0x00FFFFFF);
    // Own opacity 200 in group 3 at alpha 128: 200 * 255 / 255 * 128 / 255 = 100.
    call(Cmd::c_spgroup, {3, 0, 0, 128});
    place(a, 2, 2, 1, 8 | 3 << 4 | 200 << 8);
    place(b, 10, 2, 1, 8 | 77 << 8);
    const auto px = draw();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t t = frame(a).row32(y)[x];
            EXPECT_EQ(at(px, 2 + x, 2 + y), over(t, div255((t >> 24) * 100), 0xC08040))
                << x << "," << y;
            const uint32_t u = frame(b).row32(y)[x];
            const uint32_t want = (u & 0xFFFFFF) == 0x00FF00 ? 0xC08040 : over(u, 77, 0xC08040);
            EXPECT_EQ(at(px, 10 + x, 2 + y), want) << x << "," << y;
        }
}

TEST_F(Direct3DScenes, EightBitFramesAreBlackWithTheirValuesAsAlpha) {
    place(solid(kW, kH, 0xFFFFFFFFu), 0, 0, 0);
    const int32_t f = newFrame(16, 1, 8);
    for (int x = 0; x < 16; ++x)
        frame(f).row(0)[x] = static_cast<uint8_t>(x * 17);
    place(f, 0, 0, 1);
    const auto px = draw();
    for (int x = 0; x < 16; ++x) {
        const uint32_t grey = 255 - static_cast<uint32_t>(x * 17);
        EXPECT_EQ(at(px, x, 0), grey * 0x010101u) << x;
    }
}

TEST_F(Direct3DScenes, FramesOfOtherDepthsShowTheirPaletteColours) {
    const int32_t f = newFrame(3, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            frame(f).row(y)[x * 3] = static_cast<uint8_t>(40 * x + 100 * y);
    frame(f).palette[100] = 0x0000FF00u; // pure green stays the key
    place(f, 5, 5, 0);
    const auto px = draw();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint32_t i = static_cast<uint32_t>(40 * x + 100 * y);
            EXPECT_EQ(at(px, 5 + x, 5 + y), i == 100 ? 0u : i * 0x010101u) << x << "," << y;
        }
}

// Masked sprites: the mask's value plus its shift, with the base added or subtracted,
// times the gain as a power of two, is the alpha of the sprite's colour over the
// sprites below.
TEST_F(Direct3DScenes, MasksCombineBaseShiftAndGainInTheTextureStages) {
    place(solid(kW, kH, 0xFF204060u), 0, 0, 0);
    const int32_t colour = newFrame(16, 16, 32, 2);
    randomFill(frame(colour)); // the sprite's own alpha plays no part
    const int32_t mask = newFrame(16, 16, 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            frame(mask).row(y)[x] = static_cast<uint8_t>(y * 16 + x);
    const int32_t s = place(colour, 8, 8, 1);
    struct Case {
        int32_t base, shift, gain;
        int stages;
        bool subtract;
        int scale; // the gain's power of two on that device
    } cases[] = {
        {0, 0, 1, 3, true, 1},     {40, 0, 1, 3, true, 1},   {300, 0, 1, 3, true, 1},
        {-30, 0, 1, 3, true, 1},   {-300, 0, 1, 3, true, 1}, {0, 100, 1, 3, true, 1},
        {0, 0, 2, 3, true, 2},     {0, 0, 3, 3, true, 2},    {0, 0, 4, 3, true, 4},
        {-20, 0, 7, 3, true, 8},   {0, 0, 13, 3, true, 8},   {5, 0, 14, 3, true, 16},
        {0, 0, 99, 3, true, 16},   {0, 0, 0, 3, true, 1},    {0, 0, -5, 3, true, 1},
        {0, 0, 14, 2, true, 4},    {0, 0, 3, 1, true, 1},    {-30, 0, 1, 3, false, 1},
        {-300, 7, 2, 3, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " shift " << c.shift << " gain "
                                        << c.gain << " stages " << c.stages);
        call(Cmd::c_spatr, {s, mask, c.base, c.shift, c.gain});
        draw();
        platform::Direct3DCaps caps;
        caps.blendStages = c.stages;
        caps.subtractAlpha = c.subtract;
        st().d3d.software =
            std::make_unique<raster::SoftwareDevice>(&t.display, raster::SpanForm::Scalar, caps);
        st().d3d.device = st().d3d.software.get();
        ASSERT_TRUE(sprite::resetDeviceWindowed(rt()));
        const auto px = draw();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int32_t m = (y * 16 + x + c.shift) & 0xFF;
                int32_t a = c.base >= 0 ? std::min(255, m + std::min(c.base, 255))
                            : c.subtract
                                ? std::max(0, m - std::min(-c.base, 255))
                                : static_cast<int32_t>(div255(
                                      uint32_t(m) * uint32_t(std::clamp(255 + c.base, 0, 255))));
                a = std::min(255, a * c.scale);
                const uint32_t want =
                    over(frame(colour).row32(y)[x], static_cast<uint32_t>(a), 0x204060);
                ASSERT_EQ(at(px, 8 + x, 8 + y), want) << x << "," << y;
            }
    }
    // The offset upload leaves the mask changed: it goes up again for every scene.
    EXPECT_EQ(frame(mask).changed, 1);
}

TEST_F(Direct3DScenes, BlendTypesOneAndEightAddSevenIsHardLightOthersBlendNormally) {
    const int32_t bg = newFrame(kW, kH);
    randomFill(frame(bg), 0x00FFFFFF);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((frame(bg).row32(y)[x] & 0xFFFFFF) == 0x00FF00)
                gfx::writeRaw(frame(bg), x, y, 0x000000);
    place(bg, 0, 0, 0);
    const int32_t f = newFrame(6, 6, 32, 2);
    randomFill(frame(f));
    const int32_t types[] = {1, 8, 7, 3};
    for (int i = 0; i < 4; ++i)
        place(f, 2 + 14 * i, 4, 1, 8 | 150 << 8 | types[i] << 16);
    const auto px = draw();
    Frame ref;
    gfx::allocateFrameStorage(ref, kW, kH, 32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ref.row32(y)[x] = frame(bg).row32(y)[x] | 0xFF000000u;
    gfx::hardLightBlend(ref, 2 + 28, 4, frame(f), 0, 0, 6, 6, 150);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const int X = 2 + 14 * i + x, Y = 4 + y;
                const uint32_t t = frame(f).row32(y)[x], d = frame(bg).row32(Y)[X] & 0xFFFFFF;
                const uint32_t a = div255((t >> 24) * 150);
                const uint32_t want = types[i] == 7   ? ref.row32(Y)[X] & 0xFFFFFF
                                      : types[i] == 3 ? over(t, a, d)
                                                      : added(t, a, d);
                ASSERT_EQ(at(px, X, Y), want)
                    << "blend type " << types[i] << " at " << x << "," << y;
            }
}

// A 2 x 2 frame enlarged to 8 x 8: pixel centres fall a quarter texel apart, filtered
// bilinearly with 8-bit weights; beyond the last texel centre the border (colour and
// alpha 0) takes over.  Shrunk, the texture is sampled by point.
TEST_F(Direct3DScenes, ScaledSpritesFilterBilinearlyUpAndByPointDown) {
    const int32_t f = newFrame(2, 2);
    const uint32_t texel[2][2] = {{0x102030u, 0x80A0C0u}, {0xF0E0D0u, 0x405060u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            gfx::writeRaw(frame(f), x, y, texel[y][x]);
    const int32_t s = spget();
    spset(s, f, 0, 0, 2, 2);
    spmove(s, 0, 4, 4, 8, 8, 0);
    const int32_t big = newFrame(16, 16);
    randomFill(frame(big), 0x00FFFFFF);
    const int32_t small = spget();
    spset(small, big, 0, 0, 16, 16);
    spmove(small, 0, 30, 4, 4, 4, 0);
    const auto px = draw();
    auto tex = [&](int i, int j) -> uint32_t {
        return i < 2 && j < 2 ? (texel[j][i] | 0xFF000000u) : 0u;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Texel position minus the centre offset: x / 4, y / 4.
            const int i = x / 4, j = y / 4;
            const uint32_t fx = (x % 4) * 64, fy = (y % 4) * 64;
            uint32_t sample = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                const uint32_t top = ch(tex(i, j), sh) * (256 - fx) + ch(tex(i + 1, j), sh) * fx;
                const uint32_t bottom =
                    ch(tex(i, j + 1), sh) * (256 - fx) + ch(tex(i + 1, j + 1), sh) * fx;
                sample |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << sh;
            }
            ASSERT_EQ(at(px, 4 + x, 4 + y), over(sample, sample >> 24, 0)) << x << "," << y;
        }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t p = frame(big).row32(4 * y)[4 * x] & 0xFFFFFF;
            EXPECT_EQ(at(px, 30 + x, 4 + y), p == 0x00FF00 ? 0 : p) << x << "," << y;
        }
}

// A quarter turn of a 4 x 2 sprite about (X + 2, Y + 1): the strip covers 2 x 4 pixels,
// and the texture coordinates, which put texel centres on the strip's corners, land
// one texel column past the image at the pixels of one side (the border, transparent).
TEST_F(Direct3DScenes, QuarterTurnsFollowTheStripsTextureCoordinates) {
    const int32_t f = newFrame(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            gfx::writeRaw(frame(f), x, y, 0x101010u * static_cast<uint32_t>(1 + x + 4 * y));
    const int32_t s = spget();
    spset(s, f, 0, 0, 0, 0);
    spmove(s, 0, 20, 10, 0, 0, 0, 1.5707964f);
    const auto px = draw();
    // Centre (22, 11).  Pixel (22 + dx, 11 + dy) samples texel position
    // (dy + 2.5, -dx + 1.5): column dy + 2, row 1 - dx.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int dx = x - 22, dy = y - 11;
            uint32_t want = 0;
            if (dx >= -1 && dx < 1 && dy >= -2 && dy < 2) {
                const int col = dy + 2, row = 1 - dx;
                want = row < 2 ? frame(f).row32(row)[col] & 0xFFFFFF : 0;
            }
            ASSERT_EQ(at(px, x, y), want) << x << "," << y;
        }
}

TEST_F(Direct3DScenes, FramesBeyondTheLargestTextureAreResampled) {
    const int32_t f = newFrame(4100, 2);
    for (int x = 0; x < 4100; ++x)
        for (int y = 0; y < 2; ++y)
            gfx::writeRaw(frame(f), x, y, x < 4050 ? 0xFF0000u : 0x0000FFu);
    const int32_t s = spget();
    spset(s, f, 4020, 0, 40, 2);
    spmove(s, 0, 0, 0, 0, 0, 0);
    const auto px = draw();
    EXPECT_EQ(frame(f).textureWidth, 4096);
    EXPECT_EQ(frame(f).textureHeight, 2);
    // Texel j holds pixel j * 4100 / 4096; the coordinates divide by the frame's width.
    const uint32_t* texels = device().lockTexture(sprite::frameTexture(frame(f)));
    for (int j : {0, 1000, 4045, 4046, 4095})
        EXPECT_EQ(texels[j], (j * 4100 / 4096 < 4050 ? 0xFF0000u : 0x0000FFu) | 0xFF000000u) << j;
    EXPECT_EQ(at(px, 0, 0), 0xFF0000u);
    EXPECT_EQ(at(px, 20, 1), 0xFF0000u);
    EXPECT_EQ(at(px, 40 - 5, 0), 0x0000FFu);
    EXPECT_EQ(at(px, 39, 1), 0x0000FFu);
    EXPECT_EQ(at(px, 40, 0), 0u);
}

TEST_F(Direct3DScenes, WrapAndWaveDoNotApply) {
    const int32_t bg = solid(kW, kH, 0xFF336699u);
    place(bg, 0, 0, 0);
    call(Cmd::c_spwave, {10, 0, 48, 1.0f, 1.0f, 1.0f});
    place(solid(8, 8, 0xFFFFFFFFu), 60, 40, 1, 1 | 2);
    t.clock.advance(700);
    const auto px = draw();
    EXPECT_EQ(at(px, 0, 10), 0x336699u) << "the background does not wave";
    EXPECT_EQ(at(px, 63, 47), 0xFFFFFFu);
    EXPECT_EQ(at(px, 0, 0), 0x336699u) << "no second placement of a wrapping sprite";
}

TEST_F(Direct3DScenes, TexturesAreUploadedWhenTheirFramesChange) {
    const int32_t f = solid(4, 4, 0xFF112233u);
    place(f, 0, 0, 0);
    EXPECT_EQ(at(draw(), 1, 1), 0x112233u);
    EXPECT_EQ(frame(f).changed, 0);
    gfx::writeRaw(frame(f), 1, 1, 0xFF445566u); // pixels changed without telling
    EXPECT_EQ(at(draw(), 1, 1), 0x112233u) << "an unchanged frame keeps its texture";
    call(Cmd::c_spmove2, {0, 0, 0});
    frame(f).changed = 1;
    EXPECT_EQ(at(draw(), 1, 1), 0x445566u);
}

TEST_F(Direct3DScenes, ALostDeviceIsResetAndEveryTextureUploadedAgain) {
    const int32_t a = solid(4, 4, 0xFF112233u), b = solid(4, 4, 0xFF445566u);
    place(a, 0, 0, 0);
    place(b, 8, 0, 1);
    draw();
    EXPECT_EQ(device().textureCount(), 2u);
    device().loseDevice();
    const int presents = t.display.presents();
    sprite::markWholeScreenDirty(rt());
    tick();
    EXPECT_EQ(t.display.presents(), presents) << "nothing is shown from a lost device";
    EXPECT_TRUE(rt().renderRequested) << "drawn again on the next tick";
    EXPECT_EQ(st().d3d.recoveries, 1);
    EXPECT_EQ(device().textureCount(), 0u);
    EXPECT_EQ(frame(a).texture, nullptr);
    EXPECT_EQ(frame(a).changed, 1);
    tick();
    EXPECT_EQ(t.display.presents(), presents + 1);
    EXPECT_EQ(device().textureCount(), 2u);
    const auto px = shown();
    EXPECT_EQ(at(px, 1, 1), 0x112233u);
    EXPECT_EQ(at(px, 9, 1), 0x445566u);
}

TEST_F(Direct3DScenes, ALinkLoopSetsTheTitleAndPresentsNothing) {
    const int32_t s = place(solid(4, 4, 0xFFFFFFFFu), 0, 0, 0);
    draw();
    const int presents = t.display.presents();
    sprite(s).next = &sprite(s);
    sprite::markWholeScreenDirty(rt());
    tick();
    EXPECT_EQ(t.display.presents(), presents);
    EXPECT_TRUE(rt().renderRequested);
    EXPECT_EQ(utf8(rt().windowTitle), "スプライトリンクがループしています");
    sprite(s).next = nullptr;
}

TEST_F(Direct3DScenes, TicksWithoutDirtyAreaPresentNothingAndDestroyedFramesFreeTheirTextures) {
    const int32_t f = solid(4, 4, 0xFFFFFFFFu);
    place(f, 0, 0, 0);
    draw();
    const int presents = t.display.presents();
    tick(); // nothing dirty
    EXPECT_EQ(t.display.presents(), presents);
    EXPECT_TRUE(rt().renderRequested);
    EXPECT_EQ(device().textureCount(), 1u);
    call(Cmd::c_killframe, {f});
    EXPECT_EQ(device().textureCount(), 0u);
}

} // namespace
} // namespace zelk::test
