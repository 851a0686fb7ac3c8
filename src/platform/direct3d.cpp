#include "platform/direct3d.h"

#include <algorithm>
#include <cmath>

namespace zelk::platform {

bool stripMagnifies(const StripDraw& strip, int textureWidth, int textureHeight) {
    // The texture's derivatives along the screen axes, in texels per pixel, from the
    // first triangle (the strip's two triangles share one affine mapping).
    const StripVertex& a = strip.vertices[0];
    const StripVertex& b = strip.vertices[1];
    const StripVertex& c = strip.vertices[2];
    const double x1 = double(b.x) - a.x, y1 = double(b.y) - a.y;
    const double x2 = double(c.x) - a.x, y2 = double(c.y) - a.y;
    const double det = x1 * y2 - x2 * y1;
    if (!(det != 0.0) || !std::isfinite(det)) return true;
    const double u1 = (double(b.u) - a.u) * textureWidth, u2 = (double(c.u) - a.u) * textureWidth;
    const double v1 = (double(b.v) - a.v) * textureHeight, v2 = (double(c.v) - a.v) * textureHeight;
    const double dudx = (u1 * y2 - u2 * y1) / det, dudy = (x1 * u2 - x2 * u1) / det;
    const double dvdx = (v1 * y2 - v2 * y1) / det, dvdy = (x1 * v2 - x2 * v1) / det;
    const double rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    // One texel per pixel counts as magnified; the margin absorbs the rounding of the
    // vertices' single-precision positions (a rotated sprite of even size maps exactly
    // one texel to a pixel, one of odd size slightly more).
    return rho2 <= 1.0 + 1.0 / 65536.0;
}

} // namespace zelk::platform
