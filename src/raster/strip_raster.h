#pragma once
#include "platform/direct3d.h"

#include <array>
#include <cstdint>
#include <functional>

// Which pixels a strip covers, and how its texture coordinates run across the screen.
//
// Pixel (x, y) has its centre at the integer point (x, y).  Vertex positions are
// snapped to 1/256 of a pixel.  A triangle covers the pixels whose centres lie inside
// it; a centre exactly on an edge belongs to the triangle only when the edge is a top
// edge (horizontal, the triangle below it) or a left edge.  Triangles whose vertices run
// counter-clockwise on the screen are culled (the strip's first triangle is v0 v1 v2,
// the second v2 v1 v3).

namespace zelk::raster {

// A texture coordinate across the screen: value (16.16 texels) at pixel (0, 0) and its
// steps per pixel right and down; value at (x, y) = base + x * dx + y * dy.
struct TexturePlane {
    int64_t base = 0, dx = 0, dy = 0;
    int64_t at(int32_t x, int32_t y) const { return base + x * dx + y * dy; }
    bool operator==(const TexturePlane&) const = default;
};
struct TextureMapping {
    TexturePlane u, v;
    bool operator==(const TextureMapping&) const = default;
};

using StripVertices = std::array<platform::StripVertex, 4>;

// The mapping of a texture of width x height texels by triangle t (0 or 1) of the strip,
// from its three vertices.
TextureMapping triangleMapping(const StripVertices& v, int triangle, int32_t width, int32_t height);

// Calls span(triangle, y, x, n) for every run of n covered pixels of a row inside the
// width x height target.  With `sameMapping` (both triangles map every texture the
// same way) a strip that is an axis-aligned rectangle is covered row by row in one run
// per row, reported as triangle 0: the same pixels the two triangles cover.
using SpanVisitor = std::function<void(int triangle, int32_t y, int32_t x, int32_t n)>;
void coverStrip(const StripVertices& v, int32_t width, int32_t height, bool sameMapping,
                const SpanVisitor& span);

// For tests: the strip covered triangle by triangle even when it is a rectangle.
void coverStripByTriangles(const StripVertices& v, int32_t width, int32_t height,
                           const SpanVisitor& span);

} // namespace zelk::raster
