// The runtime's own icon and cursor pictures.
#include "platform/sdl/drawn_images.h"

#include <gtest/gtest.h>

#include <set>

namespace zelk::platform::sdl {
namespace {

uint32_t at(const DrawnImage& image, int x, int y) {
    return image.argb[static_cast<size_t>(y * image.width + x)];
}

TEST(DrawnImages, CursorsAreDistinctOutlinedShapesWithTheirHotSpotOnThem) {
    std::set<std::vector<uint32_t>> seen;
    for (int shape = kFirstDrawnCursor; shape <= kLastDrawnCursor; ++shape) {
        SCOPED_TRACE(shape);
        const DrawnImage image = cursorImage(shape);
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 32);
        ASSERT_EQ(image.argb.size(), 32u * 32u);
        EXPECT_TRUE(seen.insert(image.argb).second) << "a shape of its own";
        int white = 0, black = 0;
        for (uint32_t p : image.argb) {
            white += p == 0xFFFFFFFFu;
            black += p == 0xFF000000u;
            EXPECT_TRUE(p == 0 || p == 0xFFFFFFFFu || p == 0xFF000000u) << std::hex << p;
        }
        EXPECT_GT(white, 20);
        EXPECT_GT(black, 20);
        // The hot spot lies within the drawing: painted pixels left and right of it (the
        // magnifier's is in the middle of its lens).
        ASSERT_GE(image.hotX, 0);
        ASSERT_LT(image.hotX, 32);
        ASSERT_GE(image.hotY, 0);
        ASSERT_LT(image.hotY, 32);
        bool left = false, right = false;
        for (int x = 0; x < 32; ++x) {
            if (at(image, x, image.hotY) == 0) continue;
            left |= x <= image.hotX;
            right |= x >= image.hotX;
        }
        EXPECT_TRUE(left && right);
        // Every white pixel is enclosed: no white touches a transparent pixel.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (at(image, x, y) != 0xFFFFFFFFu) continue;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < 32 && ny < 32) {
                        EXPECT_NE(at(image, nx, ny), 0u) << x << ", " << y;
                    }
                }
            }
    }
    EXPECT_TRUE(cursorImage(1).argb.empty());
    EXPECT_TRUE(cursorImage(13).argb.empty());
}

TEST(DrawnImages, ArrowsPointTheirWay) {
    // The tip is the hot spot, at the edge the arrow points to.
    struct Case {
        int shape, hotX, hotY;
    } cases[] = {{6, 16, 3}, {7, 16, 29}, {8, 3, 16}, {9, 29, 16}};
    for (const auto& c : cases) {
        const DrawnImage image = cursorImage(c.shape);
        EXPECT_EQ(image.hotX, c.hotX) << c.shape;
        EXPECT_EQ(image.hotY, c.hotY) << c.shape;
    }
}

TEST(DrawnImages, TheIconChangesWhilePaused) {
    const DrawnImage game = gameIcon(false), paused = gameIcon(true);
    ASSERT_EQ(game.width, 32);
    ASSERT_EQ(game.height, 32);
    EXPECT_NE(game.argb, paused.argb);
    EXPECT_EQ(at(game, 16, 16) >> 24, 0xFFu) << "opaque in the middle";
    EXPECT_EQ(at(game, 0, 0), 0u) << "transparent corner";
}

} // namespace
} // namespace zelk::platform::sdl
