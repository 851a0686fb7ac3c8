// PNG writing and reading of frames, and the picture tool.

#include "gfx/gfx_fixture.h"
#include "picture/bmp_builder.h"

#include "gfx/draw/picture_draw.h"
#include "gfx/frame/frame_image.h"
#include "picture/bmp_encoder.h"
#include "picture/png_file.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

using gfx::Frame;
using picture::Image;
namespace fs = std::filesystem;

// Each test gets its own fresh temporary directory, made by mkdtemp and removed with all its
// contents afterwards, so files written by one test never meet another's.
class PngFiles : public GfxTest {
  protected:
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zelk-png-XXXXXX").string();
        // mkdtemp replaces the six X characters in place in pattern's buffer, which is why dir is
        // taken from pattern afterwards. A null result means no directory was made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A 5 x 3 frame with distinct pixels, different in every row and column.
    static std::unique_ptr<Frame> sample(int32_t depth, int32_t hasAlpha) {
        auto f = std::make_unique<Frame>();
        gfx::allocateFrameStorage(*f, 5, 3, depth);
        f->hasAlpha = hasAlpha;
        f->palette = gfx::defaultPalette();
        for (uint32_t i = 0; i < 256; ++i)
            f->palette[i] = 0x7F000000u | (i * 0x030507u);
        // Depth 8 stores palette indices x + 5y + 1. Other depths store 0x10203040·(x+1) +
        // 0x01000001·y, so (1, 2) gives 0x20406080 + 0x02000002 = 0x22406082, with a top byte that
        // differs from pixel to pixel.
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                gfx::writeRaw(*f, x, y,
                              depth == 8
                                  ? uint32_t(x + 5 * y + 1)
                                  : 0x10203040u * uint32_t(x + 1) + 0x01000001u * uint32_t(y));
        return f;
    }

    // The file decoded top row first by libpng's own top-down path, as 0xAARRGGBB.
    static std::vector<uint32_t> decodeTopDown(const fs::path& path, uint32_t& format) {
        png_image image{};
        // The simplified libpng API requires version to be set before begin_read.
        image.version = PNG_IMAGE_VERSION;
        EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        format = image.format;
        // format keeps the file's own kind for the caller. BGRA bytes read as a uint32 give
        // 0xAARRGGBB on a little-endian host.
        image.format = PNG_FORMAT_BGRA;
        std::vector<uint32_t> out(image.width * image.height);
        // A row stride of 0 asks for packed rows of width pixels, top row first.
        EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr));
        return out;
    }
};

TEST_F(PngFiles, FramesAreWrittenTopRowFirstInTheirKind) {
    struct Case {
        int32_t depth, hasAlpha;
        uint32_t wantFormat;
    } cases[] = {
        {32, 1, PNG_FORMAT_RGBA}, {32, 0, PNG_FORMAT_RGB}, {8, 0, PNG_FORMAT_RGB_COLORMAP}};
    for (const Case& c : cases) {
        auto f = sample(c.depth, c.hasAlpha);
        auto path = dir / "f.png";
        std::string error;
        ASSERT_TRUE(picture::writePng(gfx::frameImage(*f), path, error)) << error;
        uint32_t format;
        std::vector<uint32_t> got = decodeTopDown(path, format);
        // Masking the AFIRST and BGR flags compares only which channels the file holds and whether
        // it has a colormap, not their order.
        EXPECT_EQ(format & ~PNG_FORMAT_FLAG_AFIRST & ~PNG_FORMAT_FLAG_BGR, c.wantFormat) << c.depth;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                uint32_t want = gfx::readColour(*f, x, y);
                // Without alpha the file has no alpha channel, so libpng gives 0xFF there whatever
                // top byte readColour returned.
                if (!c.hasAlpha) want |= 0xFF000000u;
                ASSERT_EQ(got[static_cast<size_t>(y * 5 + x)], want)
                    << c.depth << " at " << x << "," << y;
            }

        Image back;
        // readPng must agree with libpng's own decode, with row32(y) counting rows from the top.
        ASSERT_TRUE(picture::readPng(path, back, error)) << error;
        EXPECT_EQ(back.hasAlpha, c.hasAlpha != 0);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(back.row32(y)[x], got[static_cast<size_t>(y * 5 + x)]);
    }
}

TEST_F(PngFiles, FailuresAreReportedNotCrashed) {
    std::string error;
    Image image;
    EXPECT_FALSE(picture::readPng((dir / "missing.png").string(), image, error));
    EXPECT_FALSE(error.empty());
    // A file with a .png name but other contents must fail and leave the image's width at 0.
    std::ofstream(dir / "junk.png") << "not a png at all";
    EXPECT_FALSE(picture::readPng((dir / "junk.png").string(), image, error));
    EXPECT_EQ(image.width, 0);
    auto f = sample(32, 0);
    EXPECT_FALSE(
        picture::writePng(gfx::frameImage(*f), (dir / "no/such/folder/x.png").string(), error));
    Frame odd;
    gfx::allocateFrameStorage(odd, 2, 2, 24);
    // writePng refuses a depth-24 frame.
    EXPECT_FALSE(picture::writePng(gfx::frameImage(odd), (dir / "odd.png").string(), error));
}

TEST_F(PngFiles, BitmapsAreWrittenInTheLayoutTheDecoderReads) {
    for (auto [depth, hasAlpha] : {std::pair{32, 1}, std::pair{32, 0}, std::pair{8, 0}}) {
        auto f = sample(depth, hasAlpha);
        std::vector<uint8_t> file = picture::encodeBmp(gfx::frameImage(*f));
        // Byte 28 is the bits-per-pixel field of the bitmap's info header. Depth 32 with alpha is
        // written at 32, without alpha at 24, and palettes at 8.
        ASSERT_EQ(file[28], depth == 8 ? 8 : hasAlpha ? 32 : 24);
        Frame back;
        gfx::allocateFrameStorage(back, 5, 3, depth);
        gfx::decodeBmp(t.rt, back, 0, 0, file.data(), file.size(), 1, 1);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                uint32_t want = px(*f, x, y);
                // A 24-bit bitmap carries no alpha, so it decodes back as opaque.
                if (depth == 32 && !hasAlpha) want |= 0xFF000000u;
                ASSERT_EQ(px(back, x, y), want)
                    << depth << " " << hasAlpha << " at " << x << "," << y;
            }
    }
}

std::string toolPath() {
    // The ZELK_TOOL environment variable overrides the path of the built tool.
    if (const char* p = std::getenv("ZELK_TOOL")) return p;
    return std::string(ZELK_BINARY_DIR) + "/tools/zelk-tool";
}

int runTool(const std::string& args) {
    // system returns a wait status, so WEXITSTATUS extracts the tool's exit code. Error output is
    // discarded so that expected failures stay quiet.
    return WEXITSTATUS(std::system((toolPath() + " pic " + args + " 2>/dev/null").c_str()));
}

TEST_F(PngFiles, PicToolConvertsBitmapsToPngAndBack) {
    // 24 bits with one pure-blue (key) pixel: transparent in the PNG, the key again in
    // the bitmap made from it.
    std::vector<uint32_t> pixels = {0x102030, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456, 0xABCDEF};
    auto bmp = dir / "in.bmp";
    std::vector<uint8_t> file = makeBmp(3, 2, 24, pixels);
    std::ofstream(bmp, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    ASSERT_EQ(runTool(bmp.string() + " " + (dir / "out.png").string()), 0);
    std::string error;
    Image png;
    // Pixel 1, the pure blue, must come back as 0 (colour and alpha both cleared), and every other
    // pixel opaque with its own colour.
    ASSERT_TRUE(picture::readPng((dir / "out.png").string(), png, error)) << error;
    EXPECT_TRUE(png.hasAlpha);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(png.row32(i / 3)[i % 3],
                  i == 1 ? 0u : 0xFF000000u | pixels[static_cast<size_t>(i)])
            << i;

    // The uppercase .BMP extension must still select bitmap output.
    ASSERT_EQ(runTool((dir / "out.png").string() + " " + (dir / "back.BMP").string()), 0);
    std::ifstream in(dir / "back.BMP", std::ios::binary);
    std::vector<uint8_t> back{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(back.size(), file.size());
    EXPECT_EQ(back[28], 24);
    // Equal sizes and equal bytes after the 54-byte headers show the transparent pixel turned back
    // into the blue key.
    EXPECT_TRUE(std::equal(back.begin() + 54, back.end(), file.begin() + 54))
        << "pixel data differs";

    // The tool must exit with 2 for an output extension it does not handle and with 1 when the
    // input cannot be read.
    EXPECT_EQ(runTool(bmp.string() + " " + (dir / "x.gif").string()), 2);
    EXPECT_EQ(runTool((dir / "missing.bmp").string() + " " + (dir / "x.png").string()), 1);
}

} // namespace
} // namespace zelk::test
