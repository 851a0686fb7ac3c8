/*
 * Tests the drawing commands pset, point, line, full, fulla, clip, capture, drawblock, print and
 * print2. Tests build frames with newFrame and write raw values with gfx::writeRaw. After calling
 * a command through the fixture, they compare single pixels with px, or compare the set of
 * non-zero points from setPoints. The fixture's changes list records each reported change as a
 * frame and a point, so tests can check which points or rectangle corners a command announces. The
 * print tests replace the gfx drawText hook to capture the request handed to the renderer.
 */
#include "gfx/gfx_fixture.h"

#include <cstring>
#include <set>

namespace zelk::test {
namespace {

using gfx::Frame;
using Point = std::pair<int32_t, int32_t>;

class DrawCommands : public GfxTest {
  protected:
    // The points of a frame whose value is not 0.
    static std::set<Point> setPoints(const Frame& f) {
        // Any non-zero value counts as set, including a value whose only set bits are in the alpha
        // byte.
        std::set<Point> out;
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                if (px(f, x, y)) out.insert({x, y});
        return out;
    }
};

// Per channel, the blend is (old * (255 - A) + colour * A) / 255, truncated. For example, (0 * 1 +
// 255 * 254) / 255 = 254. Alpha 0 stores the whole colour, alpha byte included, while other alphas
// keep the old alpha byte.
TEST_F(DrawCommands, PsetBlendsByTheColoursAlphaByte) {
    struct Case {
        int32_t depth;
        uint32_t old, colour, want;
    } cases[] = {
        {32, 0xFF000000, 0x80FF0000, 0xFF800000}, // half red over opaque black
        {32, 0xFF000000, 0x00FF0000, 0x00FF0000}, // alpha 0: stored as given
        {32, 0x12345678, 0xFF0000FF, 0x120000FF}, // alpha 255: channels, old alpha kept
        {32, 0x00FFFFFF, 0x01000000, 0x00FEFEFE}, // (0 * 1 + 255 * 254) / 255
        {8, 0x00000007, 0x80FFFF42, 0x00000042},  // 8-bit: the low byte
    };
    for (const Case& c : cases) {
        int32_t n = newFrame(4, 4, c.depth);
        gfx::writeRaw(frame(n), 2, 1, c.old);
        // Clearing leaves only this call's change in the list.
        changes.clear();
        call(Cmd::c_pset, {n, 2, 1, c.colour});
        EXPECT_EQ(px(frame(n), 2, 1), c.want) << std::hex << c.colour;
        // pset reports exactly one change, at the given point.
        EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), 2, 1}}));
    }
    // Outside the frame nothing is written, but the point is still reported.
    int32_t n = newFrame(2, 2);
    changes.clear();
    call(Cmd::c_pset, {n, 5, -1, 0xFFFFFFFFu});
    EXPECT_TRUE(setPoints(frame(n)).empty());
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), 5, -1}}));
}

// point returns the stored value unchanged, so a 32-bit value with the top bit set comes back
// negative as an int32. An x or y outside the frame on either axis gives -1.
TEST_F(DrawCommands, PointReadsStoredValuesAndMinusOneOutside) {
    int32_t a = newFrame(3, 2), b = newFrame(3, 2, 8);
    gfx::writeRaw(frame(a), 1, 1, 0x80123456);
    gfx::writeRaw(frame(b), 2, 0, 200);
    EXPECT_EQ(callInt(Cmd::c_point, {a, 1, 1}), static_cast<int32_t>(0x80123456));
    EXPECT_EQ(callInt(Cmd::c_point, {b, 2, 0}), 200);
    EXPECT_EQ(callInt(Cmd::c_point, {a, 3, 0}), -1);
    EXPECT_EQ(callInt(Cmd::c_point, {a, 0, -1}), -1);
}

// The line rule written out point by point, for comparison.
std::set<Point> referenceLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w,
                              int32_t h) {
    std::set<Point> out;
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) out.insert({int32_t(x), int32_t(y)});
    };
    int64_t dx = x2 - x1, dy = y2 - y1;
    // A zero-length line plots its single point, which also keeps n away from 0 in the divisions
    // below.
    if (dx == 0 && dy == 0) {
        plot(x1, y1);
        return out;
    }
    // n is the longer axis length, and the accumulators start at n / 2. For 0,0 to 4,2 this gives
    // n = 4, and ax runs 2, 6, 10, 14, 18 while ay runs 2, 4, 6, 8, 10, so the divisions give
    // (0,0) (1,1) (2,1) (3,2) (4,2). For 4,0 to 0,0 ax runs 2, -2, -6, -10, -14. Division
    // truncates toward zero, so x goes 4, 4, 3, 2, 1 and never reaches 0.
    int64_t n = std::max(std::llabs(dx), std::llabs(dy)), ax = n / 2, ay = n / 2;
    for (int64_t i = 0; i <= n; ++i, ax += dx, ay += dy)
        plot(x1 + ax / n, y1 + ay / n);
    return out;
}

// The last case spans two billion units, yet every visible point of row 1 is still expected.
TEST_F(DrawCommands, LineStepsWithTruncatingDivisions) {
    struct Case {
        int32_t x1, y1, x2, y2;
        std::set<Point> want;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 0, 0, 0, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}}, // never reaches x = 0
        {0, 3, 0, 0, {{0, 3}, {0, 2}, {0, 1}}},
        {2, 2, 2, 2, {{2, 2}}},
        {-1000000000, 1, 1000000000, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
    };
    for (const Case& c : cases) {
        int32_t n = newFrame(6, 4);
        changes.clear();
        call(Cmd::c_line, {n, c.x1, c.y1, c.x2, c.y2, 0x00FFFFFFu});
        EXPECT_EQ(setPoints(frame(n)), c.want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // line reports its two given endpoints, unclipped, even when they lie outside the frame.
        EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), c.x1, c.y1}, {&frame(n), c.x2, c.y2}}));
    }
}

// 500 random lines with coordinates from -50 to 70 cross a 20 x 15 frame, so many start, end or
// pass outside it.
TEST_F(DrawCommands, LineMatchesThePointByPointRuleAcrossTheFrameEdges) {
    int32_t n = newFrame(20, 15);
    uint32_t seed = 7;
    auto next = [&] {
        // A fixed seed makes the sequence of lines the same on every run; (seed >> 16) % 121 - 50
        // gives -50 to 70.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 16) % 121) - 50;
    };
    for (int i = 0; i < 500; ++i) {
        int32_t x1 = next(), y1 = next(), x2 = next(), y2 = next();
        fill(frame(n), 0);
        call(Cmd::c_line, {n, x1, y1, x2, y2, 1});
        ASSERT_EQ(setPoints(frame(n)), referenceLine(x1, y1, x2, y2, 20, 15))
            << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

// full stores the colour raw, with no blending, into x, y, w, h clipped to the frame. Here x -5 to
// 4 is clipped to 0 to 4, over rows 1 and 2.
TEST_F(DrawCommands, FullStoresRawValuesInTheClippedRectangle) {
    int32_t n = newFrame(8, 4), m = newFrame(8, 4, 8);
    changes.clear();
    call(Cmd::c_full, {n, -5, 1, 10, 2, 0x80ABCDEFu});
    std::set<Point> want;
    for (int32_t x = 0; x < 5; ++x)
        for (int32_t y = 1; y < 3; ++y)
            want.insert({x, y});
    EXPECT_EQ(setPoints(frame(n)), want);
    EXPECT_EQ(px(frame(n), 4, 2), 0x80ABCDEFu);
    // The reported corners are clipped: the second is the exclusive end, 0 + 5 and 1 + 2.
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), 0, 1}, {&frame(n), 5, 3}}));

    // The 100 x 100 rectangle clips to the two pixels of the last row. An 8-bit frame keeps only
    // the low byte, 0x78.
    call(Cmd::c_full, {m, 6, 3, 100, 100, 0x12345678u});
    EXPECT_EQ(setPoints(frame(m)), (std::set<Point>{{6, 3}, {7, 3}}));
    EXPECT_EQ(px(frame(m), 7, 3), 0x78u);

    // Nothing visible: no pixel changes.
    fill(frame(n), 0);
    call(Cmd::c_full, {n, 8, 0, 5, 5, 1});
    call(Cmd::c_full, {n, 0, 0, 0, 5, 1});
    EXPECT_TRUE(setPoints(frame(n)).empty());
}

// In mode 0 the weights are A and 256 - A over 256. For red, (255 * 128 + 16 * 128) / 256 = 135
// (0x87), and the alpha byte of both mode-0 results is 0. Mode 2 composites "over". For old
// 0x80000000, o = 128 * 255 + 128 * 127 = 48896, so alpha is 48896 / 255 = 191 (0xBF) and red is
// 255 * 128 * 255 / 48896 = 170 (0xAA).
TEST_F(DrawCommands, FullaBlendsOverOrMixesByTheFrameKind) {
    struct Case {
        int32_t depth, mode;
        uint32_t old, colour, want;
    } cases[] = {
        {32, 0, 0x00000000, 0xFFFFFFFF, 0x00FEFEFE}, // weights A and 256 - A out of 256
        {32, 0, 0xFF102030, 0x80FF0000, 0x00871018}, // (255*128 + 16*128) / 256 ...
        {32, 2, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF}, // "over" onto transparent
        {32, 2, 0xFF000000, 0x80FF0000, 0xFF800000}, // o = 128*255 + 127*255
        {32, 2, 0x80000000, 0x80FF0000, 0xBFAA0000},
        {32, 0, 0x11223344, 0x00ABCDEF, 0x00ABCDEF}, // alpha 0: as full
        {8, 0, 0x00000005, 0x80000042, 0x00000042},
    };
    for (const Case& c : cases) {
        int32_t n = newFrame(3, 3, c.depth, c.mode);
        fill(frame(n), c.old);
        call(Cmd::c_fulla, {n, 1, 1, 1, 1, c.colour});
        EXPECT_EQ(px(frame(n), 1, 1), c.want) << std::hex << c.old << " " << c.colour;
        // Only the one-pixel rectangle changes. An 8-bit frame holds just the low byte of the
        // fill.
        EXPECT_EQ(px(frame(n), 0, 0), c.depth == 8 ? (c.old & 0xFF) : c.old);
    }
}

// fulla reports the clipped corners: -2 + 10 is clipped to 4, and -1 + 3 gives 2. With alpha 0 it
// also reports the given corners, (-2,-1) and the exclusive end (8,2).
TEST_F(DrawCommands, FullaReportsClippedCornersAndAlsoTheGivenOnesForAlphaZero) {
    int32_t n = newFrame(4, 4);
    changes.clear();
    call(Cmd::c_fulla, {n, -2, -1, 10, 3, 0x80FFFFFFu});
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), 0, 0}, {&frame(n), 4, 2}}));
    changes.clear();
    call(Cmd::c_fulla, {n, -2, -1, 10, 3, 0x00FFFFFFu});
    EXPECT_EQ(changes,
              (std::vector<Change>{
                  {&frame(n), 0, 0}, {&frame(n), 4, 2}, {&frame(n), -2, -1}, {&frame(n), 8, 2}}));
}

// Selectors 0 to 3 give the left, top, right and bottom of the non-zero values, inclusive. Any
// other selector such as 9 gives -1, and an empty frame gives width, height, -1, -1.
TEST_F(DrawCommands, ClipFindsTheBoundingBoxOfNonZeroValues) {
    int32_t n = newFrame(10, 6), e = newFrame(5, 4), m = newFrame(9, 9, 8);
    gfx::writeRaw(frame(n), 7, 3, 0x01000000); // only the alpha byte set: still counts
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 0}), 7);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 1}), 3);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 2}), 7);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 3}), 3);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 9}), -1);
    gfx::writeRaw(frame(n), 2, 5, 9);
    gfx::writeRaw(frame(n), 9, 0, 9);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 0}), 2);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 1}), 0);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 2}), 9);
    EXPECT_EQ(callInt(Cmd::c_clip, {n, 3}), 5);
    // An empty frame: width, height, -1, -1.
    EXPECT_EQ(callInt(Cmd::c_clip, {e, 0}), 5);
    EXPECT_EQ(callInt(Cmd::c_clip, {e, 1}), 4);
    EXPECT_EQ(callInt(Cmd::c_clip, {e, 2}), -1);
    EXPECT_EQ(callInt(Cmd::c_clip, {e, 3}), -1);
    gfx::writeRaw(frame(m), 4, 6, 1);
    EXPECT_EQ(callInt(Cmd::c_clip, {m, 3}), 6);

    // Selector 4 fills a variable, popped third, with all four.
    t.pushVarRef(12);
    // The variable reference pushed above is consumed and nothing is pushed back, so the top ends
    // one below its current value.
    int before = t.task().top - 1;
    call(Cmd::c_clip, {n, 4});
    EXPECT_EQ(t.task().top, before);
    Variable* v = variableFor(t.rt, t.task(), 12);
    ASSERT_EQ(v->slotCount, 4u);
    std::vector<int32_t> got;
    for (uint32_t i = 0; i < 4; ++i)
        got.push_back(v->slots[i] ? v->slots[i]->i : -99);
    EXPECT_EQ(got, (std::vector<int32_t>{2, 0, 9, 5}));
}

// capture returns columns * rows four-byte colours plus one extra byte, with the alpha byte forced
// to FF. drawblock writes them back, and the destination keeps its own alpha byte (0x40 here)
// while taking only the RGB.
TEST_F(DrawCommands, CaptureThenDrawBlockReproducesTheColours) {
    int32_t src = newFrame(6, 5), dst = newFrame(6, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            gfx::writeRaw(frame(src), x, y, 0x00010203u * (x + 7 * y + 1));
    fill(frame(dst), 0x40000000);
    call(Cmd::c_capture, {src, 1, 1, 4, 3, 4, 3}); // frame, x, y, w, h, columns, rows
    Value* captured = popRaw(t.task());
    ASSERT_TRUE(captured && captured->kind == kString);
    // 4 columns * 4 bytes * 3 rows + 1 = 49.
    ASSERT_EQ(captured->s->length, 4 * 4 * 3 + 1);
    uint32_t first;
    std::memcpy(&first, captured->s->data, 4);
    EXPECT_EQ(first, px(frame(src), 1, 1) | 0xFF000000u);

    pushValue(captured); // data, columns, rows, frame, x, y, w, h
    call(Cmd::c_drawblock, {4, 3, dst, 1, 1, 4, 3});
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
            uint32_t want = inside ? 0x40000000u | (px(frame(src), x, y) & 0xFFFFFF) : 0x40000000u;
            EXPECT_EQ(px(frame(dst), x, y), want) << x << "," << y;
        }
}

TEST_F(DrawCommands, CaptureSamplesAGridAndMarksPointsOutside) {
    int32_t n = newFrame(4, 4, 8);
    gfx::writeRaw(frame(n), 0, 0, 5);
    gfx::writeRaw(frame(n), 2, 0, 6);
    // Each 8-bit value is returned as its low byte with alpha FF.
    call(Cmd::c_capture, {n, 0, 0, 4, 4, 3, 1}); // 3 columns over w 4: x = 0, 1, 2
    Value* v = popRaw(t.task());
    ASSERT_TRUE(v && v->kind == kString);
    std::vector<uint32_t> got(3);
    std::memcpy(got.data(), v->s->data, 12);
    EXPECT_EQ(got, (std::vector<uint32_t>{0xFF000005, 0xFF000000, 0xFF000006}));
    releaseValue(t.rt, v);

    call(Cmd::c_capture, {n, 3, 0, 4, 1, 2, 1}); // the second point lies outside
    v = popRaw(t.task());
    std::memcpy(got.data(), v->s->data, 8);
    // A point outside the frame is returned as 0xFFFFFFFF.
    EXPECT_EQ(got[1], 0xFFFFFFFFu);
    releaseValue(t.rt, v);

    // A zero column count or a negative row count gives an empty string rather than an error.
    for (auto [columns, rows] : {std::pair{0, 3}, std::pair{3, -1}}) {
        call(Cmd::c_capture, {n, 0, 0, 4, 4, columns, rows});
        v = popRaw(t.task());
        ASSERT_TRUE(v && v->kind == kString);
        EXPECT_EQ(v->s->text(), "");
        releaseValue(t.rt, v);
    }
}

// The block data are four-byte little-endian colours, so bytes 00 00 FF FF read as 0xFFFF0000
// (red). Stretching 2 x 1 over 4 x 2 repeats each colour over two columns and both rows.
TEST_F(DrawCommands, DrawBlockScalesByNearestSamplingAndStaysInsideItsData) {
    int32_t n = newFrame(4, 2);
    // A 2 x 1 block (opaque red, opaque blue) stretched over 4 x 2.
    std::string data("\x00\x00\xFF\xFF\xFF\x00\x00\xFF", 8);
    call(Cmd::c_drawblock, {data, 2, 1, n, 0, 0, 4, 2});
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(frame(n), x, y) & 0xFFFFFF, x < 2 ? 0xFF0000u : 0x0000FFu);

    // A string too short for the grid draws only the colours it holds; a non-string
    // draws nothing.
    fill(frame(n), 0);
    call(Cmd::c_drawblock, {std::string("\x11\x22\x33\xFF", 4), 2, 1, n, 0, 0, 4, 1});
    // Only one colour fits in four bytes, so just the first grid cell is drawn. Its alpha byte
    // comes from the frame (0), not from the data's FF.
    EXPECT_EQ(px(frame(n), 0, 0), 0x00332211u);
    EXPECT_EQ(px(frame(n), 2, 0), 0u);
    fill(frame(n), 0);
    // A number in place of the data string draws nothing and raises no error.
    call(Cmd::c_drawblock, {7, 1, 1, n, 0, 0, 4, 2});
    EXPECT_EQ(px(frame(n), 0, 0), 0u);
    EXPECT_FALSE(failed());
}

// Frame -2 sets the window title and the UI title, from CP932 text. Frame -1 shows a message box.
// print2 formats a float with six decimals. A void value prints "VOID", and a null value prints
// the fixture's unused-variable text.
TEST_F(DrawCommands, PrintToTheTitleAndToMessageBoxes) {
    call(Cmd::c_print, {-2, 0, 0, 16, 16, 0, 0, std::string(cp932("題名"))});
    EXPECT_EQ(utf8(t.rt.windowTitle), "題名");
    EXPECT_EQ(utf8(t.ui.title()), "題名");

    call(Cmd::c_print, {-1, 0, 0, 16, 16, 0, 0, 42});
    EXPECT_EQ(lastBox(), "情報|42");
    call(Cmd::c_print2, {-1, 0, 0, 16, 16, 0, 0, 0, 0, 1.5f});
    EXPECT_EQ(lastBox(), caption("情報") + "|1.500000");
    // The value is pushed last (it is popped first).
    push({-1, 0, 0, 16, 16, 0, 0});
    Value* v = allocValue(t.rt);
    v->kind = kVoid;
    pushValue(v);
    dispatch(Cmd::c_print);
    EXPECT_EQ(t.lastText(), "VOID");
    push({-1, 0, 0, 16, 16, 0, 0});
    pushValue(nullptr);
    dispatch(Cmd::c_print);
    EXPECT_EQ(t.lastText(), "未使用変数");
    EXPECT_FALSE(failed());
}

// The title keeps at most 1023 bytes and never splits a double-byte character. One 'a' plus 511
// two-byte characters fits exactly.
TEST_F(DrawCommands, TitleTextIsCutAt1023BytesWithoutSplittingACharacter) {
    std::string ascii(2000, 'a');
    call(Cmd::c_print, {-2, 0, 0, 0, 0, 0, 0, ascii});
    EXPECT_EQ(t.rt.windowTitle.size(), 1023u);
    std::string wide = std::string(1, 'a');
    for (int i = 0; i < 600; ++i)
        wide += cp932("あ");
    call(Cmd::c_print, {-2, 0, 0, 0, 0, 0, 0, wide});
    EXPECT_EQ(t.rt.windowTitle.size(), 1023u); // 1 + 511 * 2
    call(Cmd::c_print, {-2, 0, 0, 0, 0, 0, 0, wide.substr(1)});
    EXPECT_EQ(t.rt.windowTitle.size(), 1022u); // the 512th character would not fit
}

// Printing into a frame calls the drawText hook once with the frame, position, cell size and
// colour. The style argument decides the mode, outline colour and background, as the styles table
// lists. For 0x123456 the style itself becomes the outline colour.
TEST_F(DrawCommands, PrintIntoAFrameHandsTheTextToTheRenderer) {
    std::vector<gfx::DrawTextRequest> got;
    std::vector<std::string> texts;
    gfx().drawText = [&](Runtime&, ScriptTask&, const gfx::DrawTextRequest& r) {
        got.push_back(r);
        // The text is copied out of the request so the checks can read it after the hook returns.
        texts.emplace_back(r.text);
    };
    int32_t n = newFrame(8, 8);
    struct Style {
        int32_t style, mode;
        uint32_t outline;
        int32_t background;
    } styles[] = {{0x00FF00, -1, 0xFFFFFFFF, 0},
                  {0xFF0000, 0, 0xFFFFFFFF, 0},
                  {0x0000FF, 0, 0xFFFFFFFF, -1},
                  {0x123456, static_cast<int32_t>(0xEAE00400u), 0x123456, 0}};
    for (const Style& s : styles) {
        got.clear();
        call(Cmd::c_print, {n, 3, 4, 12, 14, 0xFFAABBCCu, s.style, std::string("ab")});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].mode, s.mode);
        EXPECT_EQ(got[0].outlineColour, s.outline);
        EXPECT_EQ(got[0].background, s.background);
        EXPECT_EQ(got[0].frame, n);
        EXPECT_EQ(got[0].x, 3);
        EXPECT_EQ(got[0].y, 4);
        EXPECT_EQ(got[0].cellWidth, 12);
        EXPECT_EQ(got[0].cellHeight, 14);
        EXPECT_EQ(got[0].colour, 0xFFAABBCCu);
    }
    got.clear();
    // print2: frame, x, y, width, height, colour, outline, background, mode, value.
    call(Cmd::c_print2, {n, 1, 2, 3, 4, 5, 6, 7, 8, 99});
    ASSERT_EQ(got.size(), 1u);
    const auto& r = got[0];
    EXPECT_EQ(std::vector<int64_t>({r.frame, r.x, r.y, r.cellWidth, r.cellHeight, r.colour,
                                    r.outlineColour, r.background, r.mode}),
              (std::vector<int64_t>{n, 1, 2, 3, 4, 5, 6, 7, 8}));
    // A numeric value is converted to its decimal text.
    EXPECT_EQ(texts.back(), "99");

    // Frame 9 was never made, so the check fails with the destroyed-frame text under the "print"
    // caption.
    call(Cmd::c_print, {9, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(lastBox(), caption("print") + "|破棄されたフレームです");
}

} // namespace
} // namespace zelk::test
