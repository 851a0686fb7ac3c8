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

TEST(Demo, RevealsTheDuskSceneAndShowsTheSprites) {
    std::string game = ZELK_BINARY_DIR "/demo/game";
    ASSERT_TRUE(std::filesystem::exists(game + "/obj/autoexec.o")) << "the demo is built with the tree";
    std::string shot = ::testing::TempDir() + "demo-" + std::to_string(::getpid()) + ".png";
    auto r = runCommand(shellQuote(zelk::test::zelkBinary()) + " --headless --clock=virtual --run-ms=3000 --screenshot=" +
                        shellQuote(shot) + " " + shellQuote(game));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("\n["), std::string::npos) << "no message box expected:\n" << r.err;
    std::string error;
    auto picture = zelk::gfx::readPng(shot, error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, 640);
    ASSERT_EQ(picture->height, 480);
    // After three seconds the wipe has revealed the dusk scene everywhere.  The masked
    // fade weighs the scene by at most 255/256, so its colours (hills 0x2B0F2F, sky
    // 0x441105 there) come out one step darker.  The pointer sits at the mouse (0, 0).
    EXPECT_EQ(pixelAt(*picture, 320, 470), 0x2A0E2Eu);
    EXPECT_EQ(pixelAt(*picture, 620, 20), 0x431004u);
    EXPECT_EQ(pixelAt(*picture, 8, 8), 0xFF3B30u);
    std::filesystem::remove(shot);
}
