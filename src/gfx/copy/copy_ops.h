#pragma once
#include "gfx/gfx_state.h"

#include <array>
#include <cstdint>

namespace zelk::gfx {

// A copy's rectangle: source origin, destination origin and size.
struct CopyArea {
    int32_t sx, sy, dx, dy, w, h;
};

// The clipping rule shared by copy, ccopy, gcopy, ncopy (and the dissolve copy):
// negative destination and source origins move both origins and shrink the size, then
// the size is cut to what fits in both frames.  w or h may end up 0 or negative.
void clipCopy(const Frame& src, const Frame& dst, CopyArea& a);

// `copy`: raw rows when depth and alpha flag agree, else each pixel's colour made
// opaque (or its low byte into an 8-bit frame).
void copyRect(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h);

// `ccopy`: keyed or alpha copy (pure green is the key of sources without alpha).
void keyCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
             int32_t w, int32_t h);

// `blendcopy` and `acopy`: dst = src1 blended with src2, weight (0-256) the share of
// src2.  The results of some cases depend on the MMX switch (rt.env.mmx).
void crossFade(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, Frame& src1, int32_t x1, int32_t y1,
               Frame& src2, int32_t x2, int32_t y2, int32_t w, int32_t h, int32_t weight);

} // namespace zelk::gfx

namespace zelk::gfx {

// `gcopy`: the source's luminance tinted with tint's red, green and blue, mixed with
// the source colour by tint's alpha byte (0 keeps the colour).
void tintCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h, uint32_t tint);

// `ncopy`: the complement of every byte (same depths) or of each colour drawn with
// pset (different depths).
void invertCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
                int32_t w, int32_t h);

// `hqcopy`: copy from a fractional source position, interpolating in a gamma space.
void subpixelCopy(Runtime& rt, Frame& src, float sx, float sy, Frame& dst, int32_t dx, int32_t dy,
                  int32_t w, int32_t h, float gamma);

// `cnvcopy`: each source byte is an index into table: a colour, a pattern frame to
// sample, or 0.  Pixels whose source or destination lies outside its frame, and
// pattern frames that do not exist, leave the destination pixel as it is.
void indexCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
               int32_t w, int32_t h, const std::array<uint32_t, 256>& table);

} // namespace zelk::gfx
