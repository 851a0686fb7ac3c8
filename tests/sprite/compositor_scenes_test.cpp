// Software composition scenes: the presented picture against the same pixel
// operations applied by hand to a black reference image.
#include "sprite_fixture.h"

#include "gfx/copy/copy_ops.h"
#include "gfx/geometric/geometric_ops.h"
#include "gfx/transition/transition_ops.h"
#include "sprite/compositor.h"
#include "sprite/sprite_draw.h"

#include <cmath>

namespace zelk::test {
namespace {

using gfx::Frame;

// Screen size in pixels; expectWholeScreen walks exactly this area and indexes shown() as y * kW +
// x.
constexpr int32_t kW = 64, kH = 48;

// Each test places sprites on a 16-bit screen and draws the same pixels into ref by hand with the
// gfx operations. expectWholeScreen then composes one tick and compares the two pictures.
class Scenes : public SpriteTest {
  protected:
    Frame ref; // what the screen should show: starts black, like the composition

    Scenes() {
        rt().env.useDirectX = 0; // GDI
        makeScreen(kW, kH, 16);
        // ref is 32-bit while the screen is 16-bit; the comparison drops ref's top byte.
        gfx::allocateFrameStorage(ref, kW, kH, 32);
    }

    // A frame of random colours; keyed frames get pure-green pixels, alpha frames
    // alphas of 0, 255 and in between.
    enum class Kind { Opaque, Keyed, Alpha };
    // Returns the new frame's number. Alpha frames are created with the last newFrame argument set
    // to 2, the others with 0. Each pixel takes one rng() value, and keyed and alpha pixels take a
    // second one, so the pictures follow rng's sequence.
    int32_t picture(int32_t w, int32_t h, Kind kind) {
        const int32_t f = newFrame(w, h, 32, kind == Kind::Alpha ? 2 : 0);
        Frame& fr = frame(f);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = static_cast<uint32_t>(rng());
                if (kind == Kind::Keyed && rng() % 3 == 0) v = 0xFF00FF00u;
                if (kind == Kind::Alpha)
                    v = (v & 0x00FFFFFF) | uint32_t(std::array{0u, 255u, 77u, 200u}[rng() % 4])
                                               << 24;
                gfx::writeRaw(fr, x, y, v);
            }
        return f;
    }

    // Composes everything (whole screen dirty) and compares the whole picture.
    void expectWholeScreen(const char* what) {
        // Marks every pixel for the tick to compose before the picture is read.
        sprite::markWholeScreenDirty(rt());
        tick();
        const auto px = shown();
        int bad = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                // The alpha byte of ref is dropped; got is compared as it comes from shown(), so
                // shown() pixels must hold 0x00RRGGBB.
                const uint32_t want = ref.row32(y)[x] & 0x00FFFFFFu;
                const uint32_t got = px[static_cast<size_t>(y * kW + x)];
                // Only the first five mismatches are reported.
                if (want != got && ++bad <= 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") " << std::hex
                                  << got << " instead of " << want;
            }
    }
};

TEST_F(Scenes, BackgroundOpaqueKeyedAndAlphaSpritesInPriorityOrder) {
    const int32_t bg = picture(kW, kH, Kind::Alpha); // the background ignores its alpha
    const int32_t keyed = picture(20, 16, Kind::Keyed);
    const int32_t alpha = picture(24, 20, Kind::Alpha);
    const int32_t opaque = picture(10, 10, Kind::Opaque);
    place(alpha, 30, 20, 5);
    place(keyed, -5, 30, 3);  // partly off the left edge
    place(opaque, 50, 40, 5); // partly off the bottom right
    place(bg, 0, 0, 0);
    // The background goes in with copyRect, a plain copy, while every later sprite uses keyCopy.
    // The keyed sprite (value 3) comes next, then the two value-5 sprites in the order they were
    // placed.
    gfx::copyRect(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    gfx::keyCopy(rt(), frame(keyed), 0, 0, ref, -5, 30, 20, 16);
    gfx::keyCopy(rt(), frame(alpha), 0, 0, ref, 30, 20, 24, 20);
    gfx::keyCopy(rt(), frame(opaque), 0, 0, ref, 50, 40, 10, 10);
    expectWholeScreen("scene");
}

TEST_F(Scenes, SourceRectanglesAndNegativeSourceCorners) {
    const int32_t f = picture(30, 30, Kind::Opaque);
    const int32_t a = spget();
    spset(a, f, 5, 6, 10, 12);
    spmove(a, 0, 3, 4, 0, 0, 1);
    const int32_t b = spget();
    spset(b, f, -4, -2, 10, 10); // moves the sprite right and down
    spmove(b, 0, 40, 30, 0, 0, 2);
    gfx::keyCopy(rt(), frame(f), 5, 6, ref, 3, 4, 10, 12);
    // Source corner (-4, -2) shifts sprite b by (4, 2) to (44, 32) and shrinks what is read from
    // (0, 0) to 10 - 4 = 6 wide and 10 - 2 = 8 high.
    gfx::keyCopy(rt(), frame(f), 0, 0, ref, 44, 32, 6, 8);
    expectWholeScreen("source rectangles");
}

TEST_F(Scenes, WrappedSpritesAreDrawnAgainOneScreenLeftAndUp) {
    const int32_t f = picture(20, 12, Kind::Keyed);
    place(f, 54, 40, 1, 1 | 2); // both bits: four placements (the background: no key)
    place(f, -8, 5, 2, 1);      // x = -8 wraps to 56, drawn at 56 and -8
    // Bit 1 repeats the sprite one screen width left (54 - 64 = -10) and bit 2 one screen height
    // up (40 - 48 = -8); with both bits set, the corner copy at (-10, -8) is added too.
    for (auto [x, y] : {std::pair{54, 40}, {54 - kW, 40}, {54, 40 - kH}, {54 - kW, 40 - kH}})
        gfx::copyRect(rt(), frame(f), 0, 0, ref, x, y, 20, 12);
    // x = -8 is expected both at 56 = -8 + 64 and at -8 itself.
    for (int32_t x : {56, -8})
        gfx::keyCopy(rt(), frame(f), 0, 0, ref, x, 5, 20, 12);
    expectWholeScreen("wrapped");
}

TEST_F(Scenes, GroupAndOwnOpacityCrossFadeOverWhatIsBelow) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t f = picture(20, 20, Kind::Opaque);
    const int32_t a = picture(20, 20, Kind::Alpha);
    place(bg, 0, 0, 0);
    // Group 2, own opacity 128, group alpha 128: level 128 × 255 / 255 × 128 / 255 = 64.
    place(f, 4, 4, 1, 8 | (2 << 4) | (128 << 8));
    place(a, 30, 10, 1, 8 | (200 << 8));
    place(f, 40, 30, 1, 5 << 4); // group 5 keeps alpha 0
    place(f, 10, 25, 1, 3 << 4); // group 3: alpha above 255 counts as 255
    // c_spgroup takes the group, origin x, origin y and alpha, as the origin test below also
    // shows. Group 2's alpha of 128 feeds the level 64 above.
    call(Cmd::c_spgroup, {2, 0, 0, 128});
    call(Cmd::c_spgroup, {3, 0, 0, 999});
    gfx::copyRect(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    // The fade reads and writes ref at the same place, so the sprite is blended over the
    // background that is already drawn there.
    gfx::crossFade(rt(), ref, 4, 4, ref, 4, 4, frame(f), 0, 0, 20, 20, 64);
    gfx::crossFade(rt(), ref, 30, 10, ref, 30, 10, frame(a), 0, 0, 20, 20, 200);
    // Group 5's sprite is still faded, with level 0, rather than left out of the reference.
    gfx::crossFade(rt(), ref, 40, 30, ref, 40, 30, frame(f), 0, 0, 20, 20, 0);
    // Group 3's alpha of 999 acts as 255, so this sprite lands as a plain keyed copy.
    gfx::keyCopy(rt(), frame(f), 0, 0, ref, 10, 25, 20, 20);
    expectWholeScreen("opacity");
}

TEST_F(Scenes, GroupOriginsMoveTheirSprites) {
    const int32_t f = picture(10, 10, Kind::Opaque);
    place(f, 0, 0, 1);
    place(f, 0, 0, 2, 4 << 4);
    // A sprite without group bits is in group 0. So group 0's origin (5, 0) moves the first sprite
    // to (5, 0), and group 4's origin (20, 30) moves the second to (20, 30).
    call(Cmd::c_spgroup, {0, 5, 0, 255});
    call(Cmd::c_spgroup, {4, 20, 30, 255});
    gfx::keyCopy(rt(), frame(f), 0, 0, ref, 5, 0, 10, 10);
    gfx::keyCopy(rt(), frame(f), 0, 0, ref, 25, 30, 10, 10);
    expectWholeScreen("group origins");
}

TEST_F(Scenes, BlendTypesUseTheirOperationsAndTheSourceSize) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t a = picture(16, 16, Kind::Alpha);
    const int32_t o = picture(16, 16, Kind::Opaque);
    place(bg, 0, 0, 0);
    // Bits 16 and up select the blend type, and in this test 1 is additive, 7 hard light and 8
    // divide. Bit 3 turns on the opacity held in bits 8 to 15; without it the additive blend uses
    // 255.
    place(a, 2, 2, 1, 1 << 16);
    const int32_t seven = place(o, 20, 2, 2, (7 << 16) | 8 | (150 << 8));
    spmove(seven, (7 << 16) | 8 | (150 << 8), 20, 2, 40, 40, 2); // size ignored
    place(a, 40, 2, 3, 8 << 16);
    place(a, 2, 30, 4, (8 << 16) | 8 | (90 << 8));
    place(o, 30, 30, 5, 3 << 16); // other types draw nothing
    gfx::copyRect(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    gfx::addBlend(ref, 2, 2, frame(a), 0, 0, 16, 16, 255);
    gfx::hardLightBlend(ref, 20, 2, frame(o), 0, 0, 16, 16, 150);
    // Divide reads its destination from ref at the same spot it writes, like the fade.
    gfx::divideBlend(rt(), ref, 40, 2, frame(a), 0, 0, ref, 40, 2, 16, 16, 255);
    gfx::divideBlend(rt(), ref, 2, 30, frame(a), 0, 0, ref, 2, 30, 16, 16, 90);
    expectWholeScreen("blend types");
}

TEST_F(Scenes, MaskedSpritesFadeOverTheScreenUnscaledOrScaled) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t f = picture(24, 20, Kind::Opaque);
    // 8-bit mask whose values grow by 10 per column and 1 per row; (3, 4), for example, holds 34
    // and the largest, (23, 19), holds 249.
    const int32_t mask = newFrame(24, 20, 8);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x)
            gfx::writeRaw(frame(mask), x, y, static_cast<uint32_t>(x * 10 + y));
    place(bg, 0, 0, 0);
    const int32_t plain = place(f, 50, 3, 1, 8 | (10 << 8) | (1 << 16)); // opacity, blend ignored
    // The three numbers after the mask frame reach maskFade unchanged as its last three arguments.
    call(Cmd::c_spatr, {plain, mask, -100, 7, 2});
    const int32_t scaled = spget();
    spset(scaled, f, 2, 2, 12, 10);
    spmove(scaled, 0, 4, 20, 30, 25, 2, 0.3f); // the angle is ignored too
    call(Cmd::c_spatr, {scaled, mask, 40, 0, 3});
    const int32_t noMask = place(f, 30, 30, 3);
    call(Cmd::c_spatr, {noMask, 99, 0, 0, 1}); // empty mask slot: drawn normally
    gfx::copyRect(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    gfx::maskFade(rt(), frame(f), 0, 0, ref, 50, 3, &frame(mask), 0, 0, ref, 50, 3, 24, 20, -100, 7,
                  2);
    // The scaled sprite uses the same (2, 2) corner in the mask as in its source, drawn 30 × 25 at
    // (4, 20).
    gfx::maskFadeScaled(ref, 4, 20, 30, 25, frame(f), 2, 2, 12, 10, frame(mask), 2, 2, 40, 0, 3);
    gfx::keyCopy(rt(), frame(f), 0, 0, ref, 30, 30, 24, 20);
    expectWholeScreen("masked");
}

TEST_F(Scenes, ScaledSpritesZoomWithOrWithoutAlpha) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t a = picture(10, 8, Kind::Alpha);
    place(bg, 0, 0, 0);
    const int32_t big = place(a, 3, 3, 1);
    // Stretches the 10 × 8 source to 25 × 19 with a plain zoom.
    spmove(big, 0, 3, 3, 25, 19, 1);
    const int32_t faded = place(a, 30, 20, 2, 8 | (100 << 8));
    // Here opacity bit 3 is set, so the zoom keeps the opacity of 100 through zoomCopyAlpha.
    spmove(faded, 8 | (100 << 8), 30, 20, 7, 30, 2);
    gfx::copyRect(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    gfx::zoomCopy(rt(), ref, 3, 3, 25, 19, frame(a), 0, 0, 10, 8);
    gfx::zoomCopyAlpha(rt(), ref, 30, 20, 7, 30, frame(a), 0, 0, 10, 8, 100);
    expectWholeScreen("scaled");
}

// The two triangles of a rotated sprite, computed from its corners.
std::array<gfx::TexturedTriangle, 2> rotatedTriangles(float X, float Y, int32_t w, int32_t h,
                                                      float sx, float sy, int32_t sw, int32_t sh,
                                                      float angle) {
    // Half extents are measured between the outer pixel centres, (w - 1) / 2; w = 30 gives hw =
    // 14.5 and a centre at X + 14.5.
    const float hw = (w - 1) * 0.5f, hh = (h - 1) * 0.5f, cx = X + hw, cy = Y + hh;
    const float c = std::cos(angle), s = std::sin(angle);
    // Top-left, top-right, bottom-left and bottom-right corners are turned about the centre; at
    // angle 0 they are (X, Y), (X + w - 1, Y), (X, Y + h - 1) and (X + w - 1, Y + h - 1).
    const float px[4] = {cx - hw * c + hh * s, cx + hw * c + hh * s, cx - hw * c - hh * s,
                         cx + hw * c - hh * s};
    const float py[4] = {cy - hw * s - hh * c, cy + hw * s - hh * c, cy - hw * s + hh * c,
                         cy + hw * s + hh * c};
    const float ux[4] = {sx, sx + sw - 1, sx, sx + sw - 1},
                uy[4] = {sy, sy, sy + sh - 1, sy + sh - 1};
    // The first triangle is top-left, top-right and bottom-left. The second shares the top-right
    // to bottom-left diagonal and adds bottom-right.
    return {gfx::TexturedTriangle{px[0], py[0], px[1], py[1], px[2], py[2], ux[0], uy[0], ux[1],
                                  uy[1], ux[2], uy[2]},
            gfx::TexturedTriangle{px[1], py[1], px[2], py[2], px[3], py[3], ux[1], uy[1], ux[2],
                                  uy[2], ux[3], uy[3]}};
}

TEST_F(Scenes, RotatedSpritesAreTwoTexturedTriangles) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t a = picture(20, 14, Kind::Alpha);
    place(bg, 0, 0, 0);
    const int32_t r = place(a, 10, 10, 1, 8 | (30 << 8)); // opacity not applied
    spmove(r, 8 | (30 << 8), 10, 10, 30, 20, 1, 0.7f);
    const int32_t add = place(a, 40, 20, 2, (1 << 16) | 8 | (120 << 8));
    spmove(add, (1 << 16) | 8 | (120 << 8), 40, 20, 20, 14, 2, -2.0f);
    gfx::copyRect(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    for (const auto& tri : rotatedTriangles(10, 10, 30, 20, 0, 0, 20, 14, 0.7f))
        gfx::triangleCopy(rt(), ref, frame(a), tri);
    // The second sprite is blend type 1 with opacity 120; only the opacity is expected to apply,
    // through triangleCopyAlpha.
    for (const auto& tri : rotatedTriangles(40, 20, 20, 14, 0, 0, 20, 14, -2.0f))
        gfx::triangleCopyAlpha(rt(), ref, frame(a), tri, 120);
    expectWholeScreen("rotated");
}

TEST_F(Scenes, TheBackgroundIsTheFirstSpriteThatShowsAFrame) {
    const int32_t empty = spget();
    // Frame slot 500 holds no frame in this test, so this head sprite shows nothing.
    spset(empty, 500, 0, 0, 10, 10);
    spmove(empty, 0, 0, 0, 10, 10, 0);
    const int32_t bg = picture(kW, kH, Kind::Keyed);
    place(bg, 0, 0, 1);
    // The head shows nothing, so the next sprite is drawn with its key.
    gfx::keyCopy(rt(), frame(bg), 0, 0, ref, 0, 0, kW, kH);
    expectWholeScreen("keyed second sprite");
}

TEST_F(Scenes, WaveShiftsTheBackgroundRowsOfItsBand) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t top = picture(8, 8, Kind::Opaque);
    place(bg, 0, 0, 0);
    place(top, 20, 20, 1);
    // Amplitude 6 over rows 10 to 29, then the three factors used for the expected offsets in the
    // loop below.
    call(Cmd::c_spwave, {6, 10, 30, 2.0943334f, 1.57075f, 0.13089584f});
    t.clock.set(12345);
    // The clock at 12345 ms is the time 12.345 used below; waveOffset is checked against it
    // through waveTime.
    const float tm = 12.345f;
    for (int32_t i = 0; i < kH; ++i) {
        int32_t off = 0;
        if (i >= 10 && i < 30)
            off = int32_t(std::cos(double(tm * 2.0943334f)) * 6 *
                          std::sin(double(float(i) * 0.13089584f + tm * 1.57075f)));
        EXPECT_EQ(sprite::waveOffset(st().wave, sprite::waveTime(rt()), i), off) << i;
        // Each background row is copied with its own offset; rows outside the band stay put, and
        // the top sprite is not shifted.
        gfx::copyRect(rt(), frame(bg), 0, i, ref, off, i, kW, 1);
    }
    gfx::keyCopy(rt(), frame(top), 0, 0, ref, 20, 20, 8, 8);
    expectWholeScreen("wave");
    // Row 12 has a non-zero offset at this time, so the scene cannot pass with all offsets at
    // zero.
    EXPECT_NE(sprite::waveOffset(st().wave, sprite::waveTime(rt()), 12), 0) << "the scene moves";
}

TEST_F(Scenes, WaveRowsOfAScaledBackgroundTakeTheirShareOfTheSource) {
    const int32_t bg = picture(32, 96, Kind::Opaque); // two source rows per screen row
    const int32_t s = place(bg, 0, 0, 0);
    spmove(s, 0, 0, 0, kW, kH, 0);
    // Rows 100 to 200 lie below the 48-row screen, so no row shifts, yet the background is still
    // drawn row by row.
    call(Cmd::c_spwave, {3, 100, 200, 1.0f, 1.0f, 1.0f}); // band below the screen
    for (int32_t i = 0; i < kH; ++i)
        gfx::zoomCopy(rt(), ref, 0, i, kW, 1, frame(bg), 0, 96 * i / kH, 32, 2);
    expectWholeScreen("scaled wave");
}

TEST_F(Scenes, AWavingBackgroundFarTallerThanTheScreenDrawsItsVisibleRows) {
    const int32_t bg = picture(kW, kH, Kind::Opaque);
    const int32_t s = place(bg, 0, 0, 0);
    const int32_t tall = (1 << 30) + kH;
    // Placed at y = -2^30 and 2^30 + 48 rows tall, so only the bottom 48 rows fall on the screen.
    spmove(s, 0, 0, -(1 << 30), kW, tall, 0); // only the last 48 of 2^30 + 48 rows show
    call(Cmd::c_spwave, {4, 0, 10, 1.0f, 1.0f, 1.0f});
    for (int32_t y = 0; y < kH; ++y) {
        // The product kH * row, about 48 × 2^30, needs 64 bits. For y = 0, 48 × 2^30 / (2^30 + 48)
        // truncates to 47, and so does every visible row.
        const int64_t row = (int64_t(1) << 30) + y;
        gfx::zoomCopy(rt(), ref, 0, y, kW, 1, frame(bg), 0, static_cast<int32_t>(kH * row / tall),
                      kW, 0);
    }
    expectWholeScreen("tall wave");
}

} // namespace
} // namespace zelk::test
