#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zelk::platform::sdl {

// An ARGB picture (0xAARRGGBB, top row first) with a hot spot, for icons and cursors.
struct DrawnImage {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    std::vector<uint32_t> argb;
};

// A small painter for the runtime's own icons and cursors: shapes are filled where they
// cover a pixel's centre, and the finished picture gets a one-pixel black border
// around everything painted, so that it stands out on any background.
class Canvas {
  public:
    struct Point {
        double x, y;
    };

    Canvas(int width, int height);

    void rect(int x0, int y0, int x1, int y1, uint32_t colour); // x1, y1 exclusive
    void polygon(std::initializer_list<Point> points, uint32_t colour);
    void disc(double cx, double cy, double radius, uint32_t colour);
    void ring(double cx, double cy, double inner, double outer, uint32_t colour);
    // A stroke of the given half width from (x0, y0) to (x1, y1), round at the ends.
    void line(double x0, double y0, double x1, double y1, double halfWidth, uint32_t colour);

    DrawnImage outlined(int hotX, int hotY) const;

  private:
    template <typename Covers> void paint(Covers covers, uint32_t colour);

    int width_, height_;
    std::vector<uint32_t> argb_;
};

} // namespace zelk::platform::sdl
