// Bitmaps written by ImageMagick, decoded by bmpload and compared pixel by pixel with
// ImageMagick's own decoding of the same file, under the runtime's colour rules.

#include "gfx/gfx_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

bool haveConvert() {
    // command -v exits with 0 only when convert is found on the search path.
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// Reads the command's standard output to its end. It returns an empty vector if popen fails and
// ignores the exit status, so a failed command shows up as output of the wrong size.
std::vector<uint8_t> commandOutput(const std::string& command) {
    std::vector<uint8_t> out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    pclose(p);
    return out;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the stream is in a failed state and the vector comes back
    // empty.
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

struct Picture {
    const char* name;
    const char* options; // what makes ImageMagick write this kind of bitmap
    const char* format;  // the output format prefix
    int bits;
    int32_t m1, m2;
};
// Lets googletest print a parameter by its name.
void PrintTo(const Picture& p, std::ostream* os) {
    *os << p.name;
}

class ImageMagickBitmaps : public GfxTest, public ::testing::WithParamInterface<Picture> {
  protected:
    // Skips when convert is missing; TearDown then finds dir empty and removes nothing. mkdtemp
    // replaces the trailing XXXXXX in the string's own buffer, so pattern names the new directory.
    void SetUp() override {
        if (!haveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bmp-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

constexpr uint32_t kBackground = 0x5A203040;

// What the runtime stores for ImageMagick's decoded colour (r, g, b, a) over kBackground.
uint32_t expected(const Picture& p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    uint32_t rgb = r << 16 | g << 8 | b;
    switch (p.bits) {
    case 8:
    case 24:
        return rgb == 0x0000FF ? kBackground : 0xFF000000u | rgb;
    case 16:
        return 0xFF000000u | (r >> 3) << 19 | (g >> 3) << 11 | (b >> 3) << 3;
    default:
        if (p.m1 == p.m2 || a == 0) return a << 24 | rgb;
        uint32_t out = kBackground & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t c = (rgb >> shift) & 0xFF, d = (kBackground >> shift) & 0xFF;
            out |= ((c * a + d * (255 - a)) / 255) << shift;
        }
        return out;
    }
}

TEST_P(ImageMagickBitmaps, DecodeLikeImageMagickUnderTheRuntimesRules) {
    const Picture& p = GetParam();
    const auto path = dir / (std::string(p.name) + ".bmp");
    // The rose with a pure blue square, so that the colour key is exercised.
    std::string make = "convert rose: -fill blue -draw 'rectangle 5,5 15,15' -alpha set -channel A "
                       "-fx 'i/w' +channel " +
                       std::string(p.options) + " '" + p.format + path.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::vector<uint8_t> file = readFile(path);
    ASSERT_GT(file.size(), 54u);
    // Byte 28 holds the bit count, byte 14 the information header size and bytes 10 and 11 the
    // pixel data offset. 1078 = 14 + 40 + 256 * 4, a full 256-entry palette.
    ASSERT_EQ(file[28] | file[29] << 8, p.bits) << "ImageMagick wrote another bit count";
    ASSERT_EQ(file[14], 40) << "not a 40-byte information header";
    if (p.bits == 8) {
        ASSERT_EQ(file[10] | file[11] << 8, 1078) << "palette not of 256 entries";
    }

    // ImageMagick marks its 5-5-5 file as bit fields without storing the masks, and then
    // reads it back as black; cleared to plain RGB (which means 5-5-5) it reads it right.
    auto reference = dir / "reference.bmp";
    std::vector<uint8_t> plain = file;
    if (p.bits == 16) plain[30] = plain[31] = plain[32] = plain[33] = 0;
    writeFile(reference, plain);
    // Only the low 16 bits of the width and height fields are read, enough for the picture
    // ImageMagick writes here.
    const int32_t w = file[18] | file[19] << 8, h = file[22] | file[23] << 8;
    std::vector<uint8_t> rgba = commandOutput("convert '" + reference.string() + "' rgba:-");
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);

    // The command receives the picture by name, so the file's bytes are entered in files under
    // that same name.
    files[std::string(p.name) + ".bmp"] = file;
    int32_t n = newFrame(w, h);
    fill(frame(n), kBackground);
    call(Cmd::c_bmpload, {n, 0, 0, std::string(p.name), p.m1, p.m2, 0});
    ASSERT_FALSE(failed());
    // Counts expected pixels equal to kBackground; for 8 and 24 bits only the keyed blue produces
    // that value.
    int blue = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* c = &rgba[4 * static_cast<size_t>(y * w + x)];
            uint32_t want = expected(p, c[0], c[1], c[2], c[3]);
            if (want == kBackground) ++blue;
            ASSERT_EQ(px(frame(n), x, y), want)
                << std::hex << "first difference at " << std::dec << x << "," << y;
        }
    if (p.bits == 8 || p.bits == 24) {
        EXPECT_EQ(blue, 11 * 11) << "the blue square is keyed out";
    }
}

// The rgb555 kind has no format prefix and chooses its layout through the two defines instead.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImageMagickBitmaps,
    ::testing::Values(
        Picture{"palette8", "-alpha off -type Palette -compress none", "BMP3:", 8, 1, 0},
        Picture{"rgb555", "-alpha off -define bmp:subtype=RGB555 -define bmp:format=bmp3", "", 16,
                1, 0},
        Picture{"rgb24", "-alpha off -type TrueColor", "BMP3:", 24, 1, 0},
        Picture{"argb32raw", "-define bmp3:alpha=true", "BMP3:", 32, 1, 1},
        Picture{"argb32blend", "-define bmp3:alpha=true", "BMP3:", 32, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk::test
