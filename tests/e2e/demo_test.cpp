// The demo game, played headless on the virtual clock.
#include "picture/png_file.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using zelk::test::runCommand;
using zelk::test::shellQuote;

namespace {

uint32_t pixelAt(const zelk::picture::Image& f, int x, int y) { return f.row32(y)[x] & 0xFFFFFF; }

} // namespace

// After three seconds the wipe has revealed the dusk scene everywhere (hills 0x2B0F2F,
// sky 0x441105 there) and the pointer sits at the mouse (0, 0).  The default settings
// draw with Direct3D, whose masked draw gives the scene's own colours; the software
// masked fade weighs the scene by at most 255/256, one step darker.
//
// The text window (20, 352)-(620, 464) and the vertical strip (540, 24)-(580, 320) are
// dark blue 0x182848, with their texts in the installed Japanese face: white and
// blended pixels in the first line, the yellow fill and black outline of the second,
// white in the strip.
TEST(Demo, RevealsTheDuskSceneAndShowsTheSpritesAndTheTexts) {
    std::string game = ZELK_BINARY_DIR "/demo/game";
    ASSERT_TRUE(std::filesystem::exists(game + "/obj/autoexec.o")) << "the demo is built with the tree";
    struct Case {
        const char* option;
        uint32_t hills, sky;
    } cases[] = {{"", 0x2B0F2Fu, 0x441105u},
                 {"--backend=direct3d", 0x2B0F2Fu, 0x441105u},
                 {"--backend=directdraw", 0x2A0E2Eu, 0x431004u},
                 {"--backend=gdi", 0x2A0E2Eu, 0x431004u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        std::string shot = ::testing::TempDir() + "demo-" + std::to_string(::getpid()) + ".png";
        auto r = runCommand(shellQuote(zelk::test::zelkBinary()) + " --headless --clock=virtual --run-ms=3000 " +
                            c.option + " --screenshot=" + shellQuote(shot) + " " + shellQuote(game));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("\n["), std::string::npos) << "no message box expected:\n" << r.err;
        std::string error;
        zelk::picture::Image picture;
        ASSERT_TRUE(zelk::picture::readPng(shot, picture, error)) << error;
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 480);
        EXPECT_EQ(pixelAt(picture, 320, 470), c.hills);
        EXPECT_EQ(pixelAt(picture, 620, 20), c.sky);
        EXPECT_EQ(pixelAt(picture, 8, 8), 0xFF3B30u);

        auto count = [&](int x0, int y0, int x1, int y1, auto test) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) n += test(pixelAt(picture, x, y));
            return n;
        };
        EXPECT_EQ(pixelAt(picture, 610, 455), 0x182848u);
        EXPECT_EQ(pixelAt(picture, 570, 315), 0x182848u);
        auto white = [](uint32_t p) { return p == 0xFFFFFFu; };
        auto between = [](uint32_t p) { return p != 0xFFFFFFu && p != 0x182848u; };
        EXPECT_GT(count(30, 362, 540, 386, white), 60);
        EXPECT_GT(count(30, 362, 540, 386, between), 300);
        EXPECT_GT(count(30, 394, 520, 418, [](uint32_t p) { return p == 0xFFE080u; }), 60);
        EXPECT_GT(count(30, 394, 520, 418, [](uint32_t p) { return p == 0x000000u; }), 300);
        EXPECT_GT(count(544, 28, 576, 300, white), 60);
        std::filesystem::remove(shot);
    }
}
