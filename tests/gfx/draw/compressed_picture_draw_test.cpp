// Drawing decoded FD and FE pictures into frames: the three modes, 8-bit frames,
// clipping and the changed corners reported to the compositor.

#include "gfx/draw/picture_draw.h"
#include "gfx/frame/pixel.h"
#include "gfx/gfx_state.h"
#include "picture/fd_stream_builder.h"
#include "picture/picture_encoder.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

namespace zelk::gfx {
namespace {

using picture::PictureBitWriter;

// The frame points reported through markFrameChanged.  Kept in the runtime's sprite
// record, which no sprite layer uses in these tests.
struct ChangedPoints : SubsystemState {
    std::vector<std::pair<int32_t, int32_t>> points;
};

void recordChangedPoint(Runtime& rt, const Frame&, int32_t x, int32_t y) {
    static_cast<ChangedPoints&>(*rt.sprite).points.emplace_back(x, y);
}

using Decoder = void (*)(Runtime&, Frame&, int32_t, int32_t, const uint8_t*, size_t, int32_t,
                         int32_t);
using Encoder = std::vector<uint8_t> (*)(const uint32_t*, int32_t, int32_t, bool);
struct Format {
    const char* name;
    Encoder encode;
    Decoder decode;
};
const Format kFormats[] = {{"FD", picture::encodeFd, decodeFd},
                           {"FE", picture::encodeFe, decodeFe}};

class CompressedDraw : public ::testing::TestWithParam<Format> {
  protected:
    void SetUp() override {
        attachGfx(t.rt);
        gfxState(t.rt).frameChanged = recordChangedPoint;
        t.rt.sprite = std::make_unique<ChangedPoints>();
    }

    static Frame makeFrame(int32_t width, int32_t height, int32_t depth, uint32_t fill) {
        Frame f;
        EXPECT_TRUE(allocateFrameStorage(f, width, height, depth));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                writeRaw(f, x, y, fill);
        return f;
    }

    void draw(Frame& frame, int32_t x, int32_t y, const std::vector<uint8_t>& file, int32_t m1,
              int32_t m2) {
        GetParam().decode(t.rt, frame, x, y, file.data(), file.size(), m1, m2);
    }

    std::vector<std::pair<int32_t, int32_t>>& changed() {
        return static_cast<ChangedPoints&>(*t.rt.sprite).points;
    }

    test::TestRuntime t;
};

// A 3 x 2 picture with transparent, half and fully opaque pixels.
const std::vector<uint32_t> kAlphaPicture = {0x00FF0000, 0x80FF0000, 0xFF00FF00,
                                             0x00123456, 0x400000FF, 0xFFFFFFFF};
constexpr uint32_t kBackground = 0x40102030;

TEST_P(CompressedDraw, DepthThirtyTwoPictureInEachMode) {
    std::vector<uint8_t> file = GetParam().encode(kAlphaPicture.data(), 3, 2, true);
    struct Case {
        int32_t m1, m2;
        bool plotted;
    };
    // m1 = m2 = 255: mode 1, m1 = m2 otherwise: mode 0, m1 != m2: mode 2.
    const Case cases[] = {{255, 255, true}, {0, 0, false}, {7, 7, false}, {0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "m1 " << c.m1 << " m2 " << c.m2);
        Frame frame = makeFrame(3, 2, 32, kBackground);
        Frame want = makeFrame(3, 2, 32, kBackground);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                uint32_t px = kAlphaPicture[y * 3 + x];
                if (c.plotted)
                    plotPixel(want, x, y, px); // alpha 0 stores, other alphas blend
                else
                    writeRaw(want, x, y, px); // stored whole, alpha kept
            }
        }
        draw(frame, 0, 0, file, c.m1, c.m2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(readPixel(frame, x, y), readPixel(want, x, y)) << x << "," << y;
    }
}

TEST_P(CompressedDraw, OtherDepthsAreStoredRawWhateverTheModes) {
    // A hand-made depth-24 stream whose second pixel carries into the top byte
    // (0x00FFFFFF, then +1): drawn raw, that byte is stored, never used to blend.
    bool fd = std::string(GetParam().name) == "FD";
    PictureBitWriter out;
    out.writeCode(fd ? 4 : 2); // literal
    out.writeBits(0xFFFFFF, 24);
    out.writeCode(fd ? 2 : 5); // from the left, deltas 0 0 1
    out.writeDelta(0), out.writeDelta(0), out.writeDelta(1);
    std::vector<uint8_t> file = test::pictureFile(fd ? 'D' : 'E', 24, 2, 1, out.finish());
    for (auto [m1, m2] : {std::pair{0, 1}, std::pair{255, 255}}) {
        Frame frame = makeFrame(2, 1, 32, kBackground);
        draw(frame, 0, 0, file, m1, m2);
        EXPECT_EQ(static_cast<uint32_t>(readPixel(frame, 0, 0)), 0x00FFFFFFu);
        EXPECT_EQ(static_cast<uint32_t>(readPixel(frame, 1, 0)), 0x01000000u);
    }
}

TEST_P(CompressedDraw, EightBitFramesTakeTheLowByte) {
    std::vector<uint8_t> file = GetParam().encode(kAlphaPicture.data(), 3, 2, true);
    for (auto [m1, m2] : {std::pair{0, 0}, std::pair{0, 1}}) {
        Frame frame = makeFrame(3, 2, 8, 0x77);
        draw(frame, 0, 0, file, m1, m2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(readPixel(frame, x, y),
                          static_cast<int32_t>(kAlphaPicture[y * 3 + x] & 0xFF));
    }
}

TEST_P(CompressedDraw, ClipsToTheFrameAndReportsTheCorners) {
    // 5 x 4 picture whose pixel (c, r) is 0x0000rc.
    std::vector<uint32_t> picture(20);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            picture[r * 5 + c] = static_cast<uint32_t>(r << 4 | c);
    std::vector<uint8_t> file = GetParam().encode(picture.data(), 5, 4, false);

    struct Case {
        int32_t x, y;
        std::pair<int32_t, int32_t> corner1, corner2;
    };
    const Case cases[] = {
        {-2, -1, {-2, -1}, {2, 2}}, // left and top cut off, the rest fits
        {2, 3, {2, 3}, {3, 3}},     // right and bottom cut off
        {1, 0, {1, 0}, {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        Frame frame = makeFrame(4, 4, 32, kBackground);
        changed().clear();
        draw(frame, c.x, c.y, file, 0, 0);
        for (int fy = 0; fy < 4; ++fy) {
            for (int fx = 0; fx < 4; ++fx) {
                int pc = fx - c.x, pr = fy - c.y;
                bool inside = pc >= 0 && pr >= 0 && pc < 5 && pr < 4;
                uint32_t want = inside ? picture[pr * 5 + pc] : kBackground;
                EXPECT_EQ(static_cast<uint32_t>(readPixel(frame, fx, fy)), want) << fx << "," << fy;
            }
        }
        EXPECT_EQ(changed(), (std::vector<std::pair<int32_t, int32_t>>{c.corner1, c.corner2}));
        EXPECT_EQ(frame.changed, 1);
    }

    // Wholly outside the frame, or into a frame of a depth nothing draws into.
    Frame frame = makeFrame(4, 4, 32, kBackground);
    draw(frame, 4, 0, file, 0, 0);
    draw(frame, -5, -4, file, 0, 0);
    Frame odd;
    ASSERT_TRUE(allocateFrameStorage(odd, 4, 4, 24));
    draw(odd, 0, 0, file, 0, 0);
    for (int fy = 0; fy < 4; ++fy)
        for (int fx = 0; fx < 4; ++fx)
            EXPECT_EQ(static_cast<uint32_t>(readPixel(frame, fx, fy)), kBackground);
    for (int64_t b = 0; b < odd.pitch() * 4; ++b)
        EXPECT_EQ(odd.pixels[b], 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedDraw, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk::gfx
