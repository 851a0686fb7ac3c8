// gcopy, ncopy, hqcopy and cnvcopy.

#include "gfx/gfx_fixture.h"

#include <array>
#include <cmath>
#include <tuple>

namespace zelk::test {
namespace {

using gfx::Frame;

// Fixture for the effect-copy commands; each helper works on the fixture's own runtime `t`, so
// frames and variables made here are the ones later `call` and `dispatch` steps see.
class EffectCopies : public GfxTest {
  protected:
    // Builds a one-row frame exactly as wide as `values` and writes each entry raw at its column,
    // so a case can state its pixels inline and get back the frame number.
    int32_t pixels(const std::vector<uint32_t>& values, int32_t depth = 32, int32_t mode = 0) {
        int32_t n = newFrame(static_cast<int32_t>(values.size()), 1, depth, mode);
        for (size_t x = 0; x < values.size(); ++x)
            gfx::writeRaw(frame(n), static_cast<int32_t>(x), 0, values[x]);
        return n;
    }
    // Reads the whole row across the frame's width, so a comparison also covers pixels the command
    // was expected to leave alone.
    std::vector<uint32_t> row(int32_t n, int32_t y = 0) {
        std::vector<uint32_t> out;
        for (int32_t x = 0; x < frame(n).width; ++x)
            out.push_back(px(frame(n), x, y));
        return out;
    }
    // A table variable of `count` integer elements in register `reg`.
    void tableVariable(int reg, const std::vector<int32_t>& values) {
        // `reshapeEmpty` sizes the variable to the vector's length first; the slots are then
        // filled by index, so they must exist for every position up to that length.
        Variable* v = variableFor(t.rt, t.task(), reg);
        t.rt.store.reshapeEmpty(*v, static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            v->slots[i] = makeInt(t.rt, values[i]);
    }
};

// Each case runs on fresh 1x1 frames, so a skipped pixel must still hold the `old` value written
// just before the call.
TEST_F(EffectCopies, GcopyTintsByLuminance) {
    struct Case {
        uint32_t tint;
        int32_t srcMode;
        uint32_t source, old, want;
    } cases[] = {
        {0x00FFFFFF, 0, 0x00123456, 0x0, 0xFF123456}, // v = 0: the colour, opaque
        {0xFFFF0000, 0, 0x00808080, 0x0, 0xFF800000}, // I = 1536: red 128, others 0
        {0xFFFF0000, 0, 0x0000FF00, 0x77, 0x77},      // pure green skipped
        {0x80FFFFFF, 2, 0x40000000, 0x0, 0x40000000}, // alpha source: alpha kept
        {0x80FFFFFF, 2, 0x00FFFFFF, 0x99, 0x99},      // alpha 0 skipped
    };
    for (const Case& c : cases) {
        int32_t src = pixels({c.source}, 32, c.srcMode), dst = pixels({c.old});
        // The tint goes last as an unsigned value; for alpha sources the expected results show
        // alpha-0 pixels skipped and the source alpha kept.
        call(Cmd::c_gcopy, {src, 0, 0, dst, 0, 0, 1, 1, c.tint});
        EXPECT_EQ(px(frame(dst), 0, 0), c.want) << std::hex << c.tint << " " << c.source;
    }
    // An 8-bit destination stores the low byte; an 8-bit source is read as colours.
    int32_t idx = pixels({0x80}, 8), dst8 = pixels({0}, 8);
    call(Cmd::c_gcopy, {idx, 0, 0, dst8, 0, 0, 1, 1, 0xFF0000FFu});
    EXPECT_EQ(px(frame(dst8), 0, 0), 0x80u); // (255 * 1536 / 3060) * 255 >> 8
}

TEST_F(EffectCopies, NcopyComplementsBytesOrDrawsTheComplementWithPset) {
    // Complementing twice gives back the original bytes, so the second call, from `dst` back into
    // `src`, checks the round trip.
    int32_t src = pixels({0x12345678, 0xFF00FF00}), dst = pixels({0, 0});
    call(Cmd::c_ncopy, {src, 0, 0, dst, 0, 0, 2, 1});
    EXPECT_EQ(row(dst), (std::vector<uint32_t>{0xEDCBA987, 0x00FF00FF}));
    call(Cmd::c_ncopy, {dst, 0, 0, src, 0, 0, 2, 1});
    EXPECT_EQ(row(src), (std::vector<uint32_t>{0x12345678, 0xFF00FF00}));

    // Different depths: the complemented colour's alpha decides how pset draws it.
    int32_t idx = pixels({0x10, 0xF0}, 8), wide = pixels({0xFF000000, 0xFF000000});
    changes.clear();
    call(Cmd::c_ncopy, {idx, 0, 0, wide, 0, 0, 2, 1});
    // Palette colours are opaque greys: complements have alpha 0 and are stored.
    EXPECT_EQ(row(wide), (std::vector<uint32_t>{0x00EFEFEF, 0x000F0F0F}));
    EXPECT_EQ(changes.size(), 4u); // each pixel, then the rectangle
    // The complement of 0x7F00FF00 is 0x80FF00FF; its low byte 0xFF is what the 8-bit destination
    // ends up holding.
    int32_t half = pixels({0x7F000000 | 0x00FF00}), narrow = pixels({0x33}, 8);
    call(Cmd::c_ncopy, {half, 0, 0, narrow, 0, 0, 1, 1});
    EXPECT_EQ(px(frame(narrow), 0, 0), 0xFFu);
}

TEST_F(EffectCopies, HqcopyAtWholePositionsIsCopy) {
    int32_t src = newFrame(16, 8, 32, 2), a = newFrame(6, 4, 32, 2), b = newFrame(6, 4, 32, 2);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            gfx::writeRaw(frame(src), x, y, 0x01020304u * (x + 16 * y));
    // At whole source positions no neighbour mixing happens, so hqcopy must match a plain copy of
    // the same rectangle whatever its last argument.
    call(Cmd::c_hqcopy, {src, 10.0f, 5.0f, a, 1, 1, 6, 4, 2.2f});
    call(Cmd::c_copy, {src, 10, 5, b, 1, 1, 6, 4});
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(row(a, y), row(b, y));
    // Source pixel (10, 5) holds 0x01020304 * 90 = 0x5AB50F68, so a copied top byte of 0x5A shows
    // the alpha was not cleared.
    EXPECT_NE(px(frame(a), 1, 1) >> 24, 0u); // the raw copy keeps the alpha bytes
}

TEST_F(EffectCopies, HqcopyAtHalfAPixelAveragesNeighbours) {
    int32_t src = newFrame(14, 2), dst = newFrame(3, 2);
    for (int32_t x = 0; x < 14; ++x) {
        gfx::writeRaw(frame(src), x, 0,
                      0xFF000000u | uint32_t(x * 19) << 16 | uint32_t(255 - x * 7) << 8 |
                          uint32_t(x * x));
        // Row 1 is white with alpha 0; only one row is requested, so it must never reach the
        // destination.
        gfx::writeRaw(frame(src), x, 1, 0x00FFFFFF);
    }
    changes.clear();
    // Only x is fractional: each destination pixel mixes source columns 10 + j and 11 + j, and
    // each channel is halved before adding, so odd values round down.
    call(Cmd::c_hqcopy, {src, 10.5f, 0.0f, dst, 0, 0, 5, 1, 1.0f});
    for (int32_t j = 0; j < 3; ++j) {
        uint32_t a = px(frame(src), 10 + j, 0), b = px(frame(src), 11 + j, 0), want = 0;
        for (int shift = 0; shift < 24; shift += 8)
            want |= (((a >> shift) & 0xFF) / 2 + ((b >> shift) & 0xFF) / 2) << shift;
        EXPECT_EQ(px(frame(dst), j, 0), want) << j; // alpha 0
    }
    // Three columns fit: 14 - ceil(10.5) = 3.
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(dst), 0, 0}, {&frame(dst), 3, 1}}));
    // The requested height is 1, so the second destination row stays at its initial 0.
    EXPECT_EQ(px(frame(dst), 0, 1), 0u);
}

TEST_F(EffectCopies, HqcopyKeepsEveryNeighbourInsideTheSource) {
    // Negative destination and source positions, fractions in both directions: no read
    // outside the source (the sanitizer builds check that) and the written area stays
    // where the neighbours exist.
    int32_t src = newFrame(4, 3), dst = newFrame(8, 8);
    // With every source pixel the same grey, any mix of neighbours gives 0x808080; the only other
    // colour a written pixel could show is one read from outside the source.
    fill(frame(src), 0xFF808080);
    for (auto [sx, sy, dx, dy] : {std::tuple{0.5f, 0.5f, -1, -1}, std::tuple{-1.5f, 1.25f, 2, 0},
                                  std::tuple{1.75f, -0.5f, -1, 5}}) {
        fill(frame(dst), 0x11111111);
        call(Cmd::c_hqcopy, {src, sx, sy, dst, dx, dy, 8, 8, 1.0f});
        int32_t written = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (px(frame(dst), x, y) != 0x11111111u) {
                    ++written;
                    EXPECT_EQ(px(frame(dst), x, y), 0x00808080u);
                }
        // Each position pair must still draw something, so the test cannot pass by clipping
        // everything away.
        EXPECT_GT(written, 0) << sx << "," << sy;
    }
}

TEST_F(EffectCopies, HqcopyWithOddGammasStaysInItsTables) {
    int32_t src = newFrame(4, 4), dst = newFrame(4, 4);
    fill(frame(src), 0xFFFFFFFF);
    // Zero, negative, huge and NaN values; the closing `failed()` check confirms none of them
    // raises a script error.
    for (float gamma : {0.0f, -1.0f, 1e30f, NAN}) {
        call(Cmd::c_hqcopy, {src, 0.5f, 0.5f, dst, 0, 0, 4, 4, gamma});
        EXPECT_LE(px(frame(dst), 0, 0) & 0xFF, 255u);
    }
    EXPECT_FALSE(failed());
}

TEST_F(EffectCopies, CnvcopyMapsIndicesToPatternsColoursAndBytes) {
    newFrame(1, 1); // frame 0 cannot be a pattern: table value 0 stores 0
    int32_t pattern = newFrame(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            gfx::writeRaw(frame(pattern), x, y, 0x00ABCD00u + uint32_t(x + 10 * y));
    std::vector<int32_t> table(256, 0);
    table[7] = pattern;
    // As an int32 this bit pattern is negative; the expected row shows it stored as a colour, not
    // looked up as a frame.
    table[8] = static_cast<int32_t>(0xFF123456u);
    table[9] = 4000; // no such frame: the pixel stays
    tableVariable(30, table);

    int32_t src = newFrame(5, 2, 8), dst = newFrame(5, 2);
    const uint8_t indices[2][5] = {{0, 7, 7, 8, 9}, {7, 7, 0, 8, 9}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x)
            gfx::writeRaw(frame(src), x, y, indices[y][x]);
    fill(frame(dst), 0x55555555);
    push({src, 1, 0, dst, 0, 0, 4, 2});
    // Arguments are pushed in script order, then the table reference; the test's comment notes the
    // table is popped first.
    t.pushVarRef(30); // the table is popped first: pushed last
    dispatch(Cmd::c_cnvcopy);
    // ASSERT stops the test here and prints the last message box when the command reported an
    // error.
    ASSERT_FALSE(failed()) << lastBox();
    // Block pixel (j, i) reads source (1 + j, i); a pattern is sampled at (j, i).
    EXPECT_EQ(row(dst, 0),
              (std::vector<uint32_t>{0x00ABCD00, 0x00ABCD01, 0xFF123456, 0x55555555, 0x55555555}));
    EXPECT_EQ(row(dst, 1),
              (std::vector<uint32_t>{0x00ABCD0A, 0, 0xFF123456, 0x55555555, 0x55555555}));

    // Into an 8-bit frame: the low byte of the table value.
    int32_t dst8 = newFrame(4, 2, 8);
    push({src, 1, 0, dst8, 0, 0, 4, 2});
    t.pushVarRef(30);
    dispatch(Cmd::c_cnvcopy);
    // 8-bit output takes the low byte of each table value: the pattern's frame number, 0x56 from
    // 0xFF123456, and 0xA0 from 4000 (0xFA0), which is written here rather than skipped.
    EXPECT_EQ(row(dst8, 0), (std::vector<uint32_t>{static_cast<uint32_t>(pattern),
                                                   static_cast<uint32_t>(pattern), 0x56, 0xA0}));
}

TEST_F(EffectCopies, CnvcopyBlocksReachingOutsideTheFramesAreCut) {
    // Every index maps to the same colour, so the source's contents do not matter; only whether a
    // pixel is drawn is being tested.
    std::vector<int32_t> table(256, static_cast<int32_t>(0xFF010203u));
    tableVariable(31, table);
    int32_t src = newFrame(3, 3, 8), dst = newFrame(3, 3);
    for (auto [sx, sy, dx, dy, w, h] :
         {std::array{-2, 0, 0, 0, 5, 3}, std::array{0, 0, 1, 1, 10, 10},
          std::array{1, 1, -1, -1, 3, 3}}) {
        fill(frame(dst), 0);
        push({src, sx, sy, dst, dx, dy, w, h});
        t.pushVarRef(31);
        dispatch(Cmd::c_cnvcopy);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                // A pixel counts as drawn only when it lies inside the block and its source pixel
                // lies inside the 3x3 source; e.g. with sx -2, destination columns 0 and 1 read
                // source -2 and -1 and stay 0.
                int32_t j = x - dx, i = y - dy, srcX = sx + j, srcY = sy + i;
                bool drawn = j >= 0 && i >= 0 && j < w && i < h && srcX >= 0 && srcY >= 0 &&
                             srcX < 3 && srcY < 3;
                EXPECT_EQ(px(frame(dst), x, y), drawn ? 0xFF010203u : 0u)
                    << sx << " " << dx << " at " << x << "," << y;
            }
    }
}

TEST_F(EffectCopies, CnvcopyNeedsATableOf256Elements) {
    // A size of 0 leaves the variable unreshaped; each size gets a fresh runtime so one fatal
    // error cannot affect the next case.
    for (int32_t size : {255, 257, 0}) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        Variable* v = variableFor(fresh.rt, fresh.task(), 5);
        if (size) fresh.rt.store.reshapeEmpty(*v, size);
        for (int32_t a : {0, 0, 0, 0, 0, 0, 1, 1})
            fresh.pushInt(a);
        fresh.pushVarRef(5);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_cnvcopy));
        EXPECT_TRUE(fresh.rt.fatalRaised) << size;
        EXPECT_EQ(fresh.lastCaption(), caption("cnvcopy"));
        // The message text must mention 256, the only size the command accepts.
        EXPECT_NE(fresh.lastText().find("256"), std::string::npos);
    }
}

} // namespace
} // namespace zelk::test
