/*
 * Paints the window icon and the drawn cursor shapes on 32 by 32 canvases and returns each
 * outlined with its hot spot. The four arrow cursors share one upward arrow, turned in quarter
 * turns, so their hot spots turn with the tip.
 */
#include "platform/sdl/drawn_images.h"

namespace zelk::platform::sdl {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kSize = 32;

// A block arrow pointing up, turned by quarter turns clockwise about the centre.
DrawnImage arrow(int quarterTurns) {
    auto turn = [&](double x, double y) {
        for (int i = 0; i < quarterTurns; ++i) {
            // One clockwise quarter turn about the centre (16, 16) sends (x, y) to (32 - y, x), so
            // the tip (16, 2) lands at (30, 16) and the arrow points right.
            const double nx = 32.0 - y, ny = x;
            x = nx;
            y = ny;
        }
        return Canvas::Point{x, y};
    };
    Canvas c(kSize, kSize);
    c.polygon({turn(16, 2), turn(27, 14), turn(20, 14), turn(20, 29), turn(12, 29), turn(12, 14),
               turn(5, 14)},
              kWhite);
    // The hot spot is one pixel inside the tip and is turned the same way; truncation makes it
    // whole pixels, for example (29, 16) after one turn.
    const Canvas::Point tip = turn(16, 3);
    return c.outlined(static_cast<int>(tip.x), static_cast<int>(tip.y));
}

} // namespace

DrawnImage gameIcon(bool paused) {
    Canvas c(kSize, kSize);
    // Two overlapping rectangles, 26 by 28 and 28 by 26, cover the 28 by 28 square except its four
    // corner pixels.
    c.rect(3, 2, 29, 30, paused ? 0xFF707070u : 0xFF2A4B8Du);
    c.rect(2, 3, 30, 29, paused ? 0xFF707070u : 0xFF2A4B8Du);
    if (paused) {
        c.rect(10, 8, 14, 24, kWhite);
        c.rect(18, 8, 22, 24, kWhite);
    } else {
        // The three strokes meet at their round ends and make one Z-shaped mark.
        c.line(9, 9, 23, 9, 2, kWhite);
        c.line(23, 9, 9, 23, 2, kWhite);
        c.line(9, 23, 23, 23, 2, kWhite);
    }
    return c.outlined(0, 0);
}

DrawnImage cursorImage(int shape) {
    Canvas c(kSize, kSize);
    switch (shape) {
    case 2: // pointing hand
        c.line(14, 4, 14, 16, 2.5, kWhite);
        c.rect(9, 14, 24, 27, kWhite);
        c.line(10, 19, 5, 14, 2, kWhite);
        return c.outlined(14, 2);
    case 3: // cross-hair
        c.line(16, 3, 16, 29, 1, kWhite);
        c.line(3, 16, 29, 16, 1, kWhite);
        return c.outlined(16, 16);
    case 4: // text beam
        c.line(16, 6, 16, 26, 1, kWhite);
        c.line(11, 5, 21, 5, 1, kWhite);
        c.line(11, 27, 21, 27, 1, kWhite);
        return c.outlined(16, 16);
    case 5: // move
        c.line(16, 6, 16, 26, 1.5, kWhite);
        c.line(6, 16, 26, 16, 1.5, kWhite);
        c.polygon({{16, 1}, {21, 7}, {11, 7}}, kWhite);
        c.polygon({{16, 31}, {21, 25}, {11, 25}}, kWhite);
        c.polygon({{1, 16}, {7, 11}, {7, 21}}, kWhite);
        c.polygon({{31, 16}, {25, 11}, {25, 21}}, kWhite);
        return c.outlined(16, 16);
    // Shapes 6 to 9 are the arrows up, down, left and right: up is not turned, down takes two
    // turns, left three and right one.
    case 6:
        return arrow(0);
    case 7:
        return arrow(2);
    case 8:
        return arrow(3);
    case 9:
        return arrow(1);
    case 10: // magnifier
        c.ring(13, 13, 6, 9, kWhite);
        c.line(19.5, 19.5, 27, 27, 2.5, kWhite);
        return c.outlined(13, 13);
    case 11: // forbidden
        c.ring(16, 16, 9, 12, kWhite);
        c.line(9.5, 22.5, 22.5, 9.5, 2, kWhite);
        return c.outlined(16, 16);
    case 12: // three dots
        c.disc(7, 16, 3.5, kWhite);
        c.disc(16, 16, 3.5, kWhite);
        c.disc(25, 16, 3.5, kWhite);
        return c.outlined(16, 16);
    default:
        // Any other shape number, including 0 and 1, gives an empty image with zero width and
        // height.
        return {};
    }
}

} // namespace zelk::platform::sdl
