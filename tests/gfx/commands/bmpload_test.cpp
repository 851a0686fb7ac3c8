/*
 * Tests the bmpload script command through the GfxTest fixture, using in-memory files that makeBmp
 * builds or that are written as raw header bytes. Each test stores a picture under files and then
 * does one of two things. It either creates a new frame by passing frame number -1, which pushes
 * the new slot, or it draws into an existing frame at a position, which pushes nothing. The checks
 * cover pixels, depth, the alpha flag, the changed flag and the stack top. Errors are read back
 * through failed(), lastBox() and caption().
 */
#include "gfx/gfx_fixture.h"
#include "picture/bmp_builder.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class Bmpload : public GfxTest {
  protected:
    // bmpload frame, x, y, name, m1, m2, mode (script order); the result when one is pushed.
    void load(int32_t number, int32_t x, int32_t y, const std::string& name, int32_t m1, int32_t m2,
              int32_t mode) {
        call(Cmd::c_bmpload, {number, x, y, name, m1, m2, mode});
    }
    // Frame number -1 asks bmpload to make a new frame. callInt then pops the pushed result, which
    // is the new slot, or -1 when the file is missing (see MissingFilesGiveMinusOneOrAMessage).
    int32_t create(const std::string& name, int32_t m1, int32_t m2, int32_t mode) {
        return callInt(Cmd::c_bmpload, {-1, 0, 0, name, m1, m2, mode});
    }
};

// Mode 2 keeps the 8-bit palette indices as they are. Mode 0 expands them through the palette into
// a 32-bit frame with the alpha byte forced to FF, so index 4 becomes 0x00112233 and then
// 0xFF112233.
TEST_F(Bmpload, CreatingFromAnIndexedBitmapGivesIndicesOrColoursByMode) {
    std::vector<uint32_t> palette(256);
    palette[4] = 0x00112233;
    palette[9] = 0x00445566;
    files["pic.bmp"] = makeBmp(2, 2, 8, {4, 9, 9, 4}, palette);

    int32_t a = create("pic", 1, 0, 2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(frame(a).depth, 8);
    EXPECT_EQ(frame(a).width, 2);
    // The pixel list is read row by row from the top, so {4, 9, 9, 4} puts 9 at (1,0) and 4 at
    // (1,1).
    EXPECT_EQ(px(frame(a), 1, 0), 9u);
    EXPECT_EQ(px(frame(a), 1, 1), 4u);

    int32_t b = create("pic", 1, 0, 0);
    // Slot 1 is used because slot 0 is still held by frame a.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(frame(b).depth, 32);
    EXPECT_EQ(px(frame(b), 0, 0), 0xFF112233u);
    EXPECT_EQ(px(frame(b), 0, 1), 0xFF445566u);
    EXPECT_EQ(frame(b).changed, 1);
}

TEST_F(Bmpload, TheAlphaFlagFollowsM1AndM2) {
    files["a.bmp"] = makeBmp(1, 1, 32, {0x80FFFFFF});
    struct Case {
        int32_t m1, m2, wantAlpha;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        int32_t n = newFrame(1, 1, 32, 2);
        ASSERT_EQ(frame(n).hasAlpha, 1);
        load(n, 0, 0, "a", c.m1, c.m2, 0);
        EXPECT_EQ(frame(n).hasAlpha, c.wantAlpha) << c.m1 << " " << c.m2;
    }
}

TEST_F(Bmpload, DrawsAtThePositionIntoAnExistingFrameWithoutAResult) {
    files["p.bmp"] = makeBmp(2, 1, 24, {0x0000FF, 0x123456});
    int32_t n = newFrame(4, 4);
    fill(frame(n), 0x01010101);
    // Clearing the flag first means the check at the end proves that the load itself set it.
    frame(n).changed = 0;
    int before = t.task().top;
    load(n, 2, 3, "p", 1, 0, 0);
    // Drawing into an existing frame pushes no result, so the stack top is unchanged.
    EXPECT_EQ(t.task().top, before);
    EXPECT_EQ(px(frame(n), 2, 3), 0x01010101u); // pure blue leaves the old pixel
    // The second source pixel lands one column right of the draw position, with its alpha byte
    // forced to FF.
    EXPECT_EQ(px(frame(n), 3, 3), 0xFF123456u);
    EXPECT_EQ(frame(n).changed, 1);
}

// A missing file while creating returns -1 quietly: no box and no frame. While drawing into a
// frame it shows a box that is not fatal and leaves the frame untouched.
TEST_F(Bmpload, MissingFilesGiveMinusOneOrAMessage) {
    EXPECT_EQ(create("nothing", 0, 0, 0), -1);
    EXPECT_TRUE(t.boxes().empty());
    EXPECT_EQ(gfx::liveFrameCount(gfx()), 0);

    int32_t n = newFrame(2, 2);
    fill(frame(n), 7);
    load(n, 0, 0, "nothing", 0, 0, 0);
    EXPECT_FALSE(failed());
    EXPECT_EQ(lastBox(), "絵の読み込み|ファイル「nothing」の読み込みに失敗しました");
    EXPECT_EQ(px(frame(n), 1, 1), 7u);
}

TEST_F(Bmpload, HeaderSizesOfEachFormatMakeTheFrame) {
    // "8P": sizes at 2 and 4, depth 8; "F?" (either case): depth at 2, sizes at 4 and 6.
    files["p8.bmp"] = {'8', 'P', 5, 0, 3, 0};
    files["fc.bmp"] = {'F', 'c', 8, 0, 7, 0, 2, 0};
    // Width bytes 9, 1 read little-endian give 0x109 (265). The 32 at offset 2 is the depth.
    files["fe.bmp"] = {'F', 'E', 32, 0, 9, 1, 4, 0};
    files["odd.bmp"] = {'X', 'Y'};
    struct Case {
        const char* name;
        int32_t mode, w, h, depth;
    } cases[] = {{"p8", 2, 5, 3, 8},
                 {"p8", 0, 5, 3, 32},
                 {"fc", 2, 7, 2, 8},
                 {"fe", 2, 0x109, 4, 32},
                 {"fe", 1, 0x109, 4, 32}};
    for (const Case& c : cases) {
        int32_t n = create(c.name, 1, 1, c.mode);
        ASSERT_GE(n, 0) << c.name;
        EXPECT_EQ(frame(n).width, c.w) << c.name;
        EXPECT_EQ(frame(n).height, c.h) << c.name;
        EXPECT_EQ(frame(n).depth, c.depth) << c.name;
        // "8P" and "FC" pictures have no decoder: the frame keeps its construction fill.
        if (c.name[1] != 'e') {
            EXPECT_EQ(px(frame(n), 0, 0), 0u);
        }
    }
    EXPECT_FALSE(failed());

    // An unknown header read as a bitmap header gives size 0: the frame cannot be made.
    call(Cmd::c_bmpload, {-1, 0, 0, std::string("odd"), 0, 0, 0});
    // Creation with size 0 is fatal under the "frame in bmpload" caption.
    EXPECT_TRUE(failed());
    EXPECT_EQ(t.lastCaption(), caption("frame in bmpload"));
}

// When every slot is filled directly, the create fails with the table-full text. That text has no
// final full stop, unlike the one the frame command shows.
TEST_F(Bmpload, AFullTableIsFatalWithoutTheFullStop) {
    files["p.bmp"] = makeBmp(1, 1, 24, {1});
    for (int32_t i = 0; i < gfx::kFrameSlots; ++i)
        gfx().frames[static_cast<size_t>(i)] = gfx::constructFrame(t.rt, 1, 1, 32, 0);
    call(Cmd::c_bmpload, {-1, 0, 0, std::string("p"), 0, 0, 0});
    EXPECT_EQ(lastBox(), caption("frame in bmpload") + "|フレーム枚数が最大数を越えました");
}

TEST_F(Bmpload, LoadsAThirtyTwoBitPictureRawOrBlended) {
    files["c.bmp"] = makeBmp(2, 1, 32, {0x80FF0000, 0x000000FF});
    int32_t n = newFrame(2, 1);
    fill(frame(n), 0xFF0000FF);
    // With m1 = 1 and m2 = 1 the 32-bit source pixels are stored raw, alpha included.
    load(n, 0, 0, "c", 1, 1, 0);
    EXPECT_EQ(px(frame(n), 0, 0), 0x80FF0000u);
    EXPECT_EQ(px(frame(n), 1, 0), 0x000000FFu);
    fill(frame(n), 0xFF0000FF);
    load(n, 0, 0, "c", 1, 0, 0);
    // Blending gives channel (old * (255 - A) + new * A) / 255. For red this is 255 * 128 / 255 =
    // 128 (0x80), and for blue 255 * 127 / 255 = 127 (0x7F). The old alpha FF is kept.
    EXPECT_EQ(px(frame(n), 0, 0), 0xFF80007Fu); // even mix of red over blue
    EXPECT_EQ(px(frame(n), 1, 0), 0x000000FFu); // alpha 0 overwrites
}

} // namespace
} // namespace zelk::test
