// The demo game, played headless on the virtual clock.
#include "gfx/png_file.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using zelk::test::runCommand;
using zelk::test::shellQuote;

namespace {

uint32_t pixelAt(const zelk::gfx::Frame& f, int x, int y) { return f.row32(y)[x] & 0xFFFFFF; }

} // namespace

// After three seconds the wipe has revealed the dusk scene everywhere (hills 0x2B0F2F,
// sky 0x441105 there) and the pointer sits at the mouse (0, 0).  The default settings
// draw with Direct3D, whose masked draw gives the scene's own colours; the software
// masked fade weighs the scene by at most 255/256, one step darker.
TEST(Demo, RevealsTheDuskSceneAndShowsTheSprites) {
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
        auto picture = zelk::gfx::readPng(shot, error);
        ASSERT_TRUE(picture) << error;
        ASSERT_EQ(picture->width, 640);
        ASSERT_EQ(picture->height, 480);
        EXPECT_EQ(pixelAt(*picture, 320, 470), c.hills);
        EXPECT_EQ(pixelAt(*picture, 620, 20), c.sky);
        EXPECT_EQ(pixelAt(*picture, 8, 8), 0xFF3B30u);
        std::filesystem::remove(shot);
    }
}
