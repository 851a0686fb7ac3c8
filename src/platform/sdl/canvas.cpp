/*
 * Draws shapes into an ARGB buffer by point sampling: each shape is a coverage test that paint
 * applies at every pixel centre, overwriting covered pixels without blending. outlined copies the
 * result and rings it in opaque black for a DrawnImage with a hot spot.
 */
#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cmath>

namespace zelk::platform::sdl {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), argb_(static_cast<size_t>(width * height), 0) {}

// Cost is width x height tests per shape, whatever the shape's size.
template <typename Covers> void Canvas::paint(Covers covers, uint32_t colour) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (covers(x + 0.5, y + 0.5)) argb_[static_cast<size_t>(y * width_ + x)] = colour;
}

void Canvas::rect(int x0, int y0, int x1, int y1, uint32_t colour) {
    // Half-open box: rect(0, 0, 2, 2) covers pixels 0 and 1 on each axis.
    paint([&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, colour);
}

void Canvas::polygon(std::initializer_list<Point> points, uint32_t colour) {
    const std::vector<Point> p(points);
    // Even-odd rule: a horizontal ray from the point crosses the outline an odd number
    // of times when the point is inside.
    paint(
        [&](double x, double y) {
            bool inside = false;
            // j trails i, so the first edge closes the outline from the last point; a horizontal
            // edge fails the first test, so the division never sees a zero height.
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                if ((p[i].y > y) != (p[j].y > y) &&
                    x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                    inside = !inside;
            }
            return inside;
        },
        colour);
}

void Canvas::disc(double cx, double cy, double radius, uint32_t colour) {
    ring(cx, cy, -1.0, radius, colour);
}

void Canvas::ring(double cx, double cy, double inner, double outer, uint32_t colour) {
    paint(
        [&](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            return d > inner && d <= outer;
        },
        colour);
}

void Canvas::line(double x0, double y0, double x1, double y1, double halfWidth, uint32_t colour) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    paint(
        [&](double x, double y) {
            // Clamping t to the segment rounds its ends; a zero-length segment becomes a dot of
            // radius halfWidth.
            const double t =
                length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0) : 0;
            return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= halfWidth;
        },
        colour);
}

DrawnImage Canvas::outlined(int hotX, int hotY) const {
    DrawnImage out{width_, height_, hotX, hotY, argb_};
    auto painted = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               argb_[static_cast<size_t>(y * width_ + x)] != 0;
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Neighbours are read from the unchanged buffer, so the black border is one pixel wide
            // and does not spread.
            if (painted(x, y)) continue;
            if (painted(x - 1, y) || painted(x + 1, y) || painted(x, y - 1) || painted(x, y + 1))
                out.argb[static_cast<size_t>(y * width_ + x)] = 0xFF000000u;
        }
    return out;
}

} // namespace zelk::platform::sdl
