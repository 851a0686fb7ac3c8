#include "gfx/geometric/geometric_zoom.h"

#include "gfx/frame/pixel.h"
#include "gfx/geometric/geometric_numeric.h"
#include "gfx/geometric/geometric_zoom_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelk::gfx {
namespace {

// The nearest-neighbour mapping along one axis after mirroring: destination offsets
// [first, first + source.size()) that are visible, each with its source coordinate, or
// -1 where that coordinate lies outside the source.
struct AxisMap {
    int64_t first = 0;
    std::vector<int32_t> source;
};

// s, sl: source origin and length; d, dl: destination origin and length (dl > 0).
AxisMap mapAxis(int64_t s, int64_t sl, int64_t d, int64_t dl, int64_t sourceLen, int64_t destLen) {
    // The offsets whose source lies inside the source.  With a positive step this is
    // the closed form of the copy; a mirrored or empty step is checked per offset.
    // Products of a script length and an origin can pass 64 bits: they are formed wide.
    int64_t m = 0, e = dl;
    if (sl > 0) {
        if (s < 0) m = static_cast<int64_t>(std::min<WideInt>((sl - WideInt(dl) * s - 1) / sl, dl));
        if (s + sl >= sourceLen) e = static_cast<int64_t>(WideInt(sourceLen - s) * dl / sl);
    }
    m = std::max(m, -d);
    e = std::min(e, destLen - d);
    AxisMap map;
    map.first = m;
    if (e <= m) return map;
    map.source.resize(static_cast<size_t>(e - m));
    // The source for m is found with a truncating division, then stepped: the
    // remainder grows by sl per offset and carries whole source pixels.
    int64_t pos = s + static_cast<int64_t>(WideInt(m) * sl / dl);
    int64_t rem = static_cast<int64_t>(WideInt(m) * sl % dl);
    for (int64_t k = m; k < e; ++k) {
        map.source[static_cast<size_t>(k - m)] =
            pos >= 0 && pos < sourceLen ? static_cast<int32_t>(pos) : -1;
        rem += sl;
        const int64_t carry = floorDiv(rem, dl);
        pos += carry;
        rem -= carry * dl;
    }
    return map;
}

struct Mirrored {
    int64_t dx, dy, dw, dh, sx, sy, sw, sh;
};

Mirrored mirror(int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh) {
    Mirrored m{dx, dy, dw, dh, sx, sy, sw, sh};
    if (m.dw < 0) m.sx += m.sw, m.sw = -m.sw, m.dx += m.dw, m.dw = -m.dw;
    if (m.dh < 0) m.sy += m.sh, m.sh = -m.sh, m.dy += m.dh, m.dh = -m.dh;
    return m;
}

// Visits every destination pixel of the scaled rectangle whose source lies inside
// the source: pixel(destX, destY, srcX, srcY).
template <typename Pixel>
void forEachZoomed(const Mirrored& m, const Frame& dst, const Frame& src, Pixel pixel) {
    if (m.dw <= 0 || m.dh <= 0 || !src.drawable() || !dst.drawable()) return;
    const AxisMap cols = mapAxis(m.sx, m.sw, m.dx, m.dw, src.width, dst.width);
    const AxisMap rows = mapAxis(m.sy, m.sh, m.dy, m.dh, src.height, dst.height);
    for (size_t r = 0; r < rows.source.size(); ++r) {
        const int32_t fy = rows.source[r];
        if (fy < 0) continue;
        const auto ty = static_cast<int32_t>(m.dy + rows.first + static_cast<int64_t>(r));
        for (size_t k = 0; k < cols.source.size(); ++k) {
            const int32_t fx = cols.source[k];
            if (fx < 0) continue;
            pixel(static_cast<int32_t>(m.dx + cols.first + static_cast<int64_t>(k)), ty, fx, fy);
        }
    }
}

void reportZoomed(Runtime& rt, Frame& dst, const Mirrored& m) {
    const auto dx = saturate32(m.dx), dy = saturate32(m.dy);
    markFrameChanged(rt, dst, dx, dy);
    markFrameChanged(rt, dst, cornerAt(dx, saturate32(m.dw)), cornerAt(dy, saturate32(m.dh)));
}

// Copies are raw unless a source with alpha meets a destination without it.
bool copiesRaw(const Frame& dst, const Frame& src) {
    return dst.hasAlpha || !(src.depth == 32 && src.hasAlpha);
}

// The fast form of zoomCopy between two different 32-bit frames whose mapped columns
// all lie inside the source: whole rows through a ZoomRowPlan, raw or blended over the
// destination (rows::blendKeep), and a destination row that repeats the source row of
// the row above it copied from that row.  Returns false (nothing drawn) where it does
// not apply.  Different frames make the pixel order irrelevant.
bool zoomRows(Runtime& rt, const Mirrored& m, Frame& dst, const Frame& src) {
    const rows::RowForm form = rt.gfx ? rows::rowForm(gfxState(rt)) : rows::RowForm::Scalar;
    if (form == rows::RowForm::Scalar || &dst == &src || dst.depth != 32 || src.depth != 32)
        return false;
    if (m.dw <= 0 || m.dh <= 0) return false;
    AxisMap cols = mapAxis(m.sx, m.sw, m.dx, m.dw, src.width, dst.width);
    const AxisMap rows = mapAxis(m.sy, m.sh, m.dy, m.dh, src.height, dst.height);
    // Source columns move monotonically, so those outside the source (-1, skipped) lie
    // at the ends of the row.
    auto& source = cols.source;
    const auto inside =
        std::find_if(source.begin(), source.end(), [](int32_t c) { return c >= 0; });
    cols.first += inside - source.begin();
    source.erase(source.begin(), inside);
    while (!source.empty() && source.back() < 0)
        source.pop_back();
    if (std::find(source.begin(), source.end(), -1) != source.end()) return false;
    const bool raw = copiesRaw(dst, src);
    const auto x0 = static_cast<int32_t>(m.dx + cols.first);
    const ZoomRowPlan plan(std::move(cols.source), src.width, form);
    const int32_t n = plan.size();
    std::vector<uint32_t> scaled(raw ? 0 : static_cast<size_t>(n));
    const uint32_t* previous = nullptr; // the row above, when it was drawn raw
    int32_t previousSource = -1;
    for (size_t r = 0; r < rows.source.size(); ++r) {
        const int32_t fy = rows.source[r];
        if (fy < 0) {
            previous = nullptr;
            continue;
        }
        uint32_t* out = dst.row32(static_cast<int32_t>(m.dy + rows.first + int64_t(r))) + x0;
        if (raw) {
            if (previous && fy == previousSource)
                std::memcpy(out, previous, static_cast<size_t>(n) * 4);
            else
                plan.copy(out, src.row32(fy));
            previous = out, previousSource = fy;
        } else {
            plan.copy(scaled.data(), src.row32(fy));
            rows::blendKeep(form, out, scaled.data(), n);
        }
    }
    return true;
}

} // namespace

void zoomCopy(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
              const Frame& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    const Mirrored m = mirror(dx, dy, dw, dh, sx, sy, sw, sh);
    if (zoomRows(rt, m, dst, src)) {
        // done by the fast form
    } else if (!copiesRaw(dst, src)) {
        forEachZoomed(m, dst, src, [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
            plotPixelKeep(dst, tx, ty, src.row32(fy)[fx]);
        });
    } else if (dst.depth == 32 && src.depth == 32) {
        forEachZoomed(m, dst, src, [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
            dst.row32(ty)[tx] = src.row32(fy)[fx];
        });
    } else if (dst.depth == 8 && src.depth == 8) {
        forEachZoomed(m, dst, src, [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
            dst.row(ty)[tx] = src.row(fy)[fx];
        });
    } else {
        forEachZoomed(m, dst, src, [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
            writeRaw(dst, tx, ty, readColour(src, fx, fy));
        });
    }
    reportZoomed(rt, dst, m);
}

void zoomCopyAlpha(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                   const Frame& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                   int32_t alpha) {
    const Mirrored m = mirror(dx, dy, dw, dh, sx, sy, sw, sh);
    const auto g = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    const bool raw = copiesRaw(dst, src);
    forEachZoomed(m, dst, src, [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
        if (raw && dst.depth == 8 && src.depth == 8) {
            dst.row(ty)[tx] = src.row(fy)[fx]; // an index has no alpha to scale
            return;
        }
        const uint32_t c = readColour(src, fx, fy);
        const uint32_t scaled = ((g * (c >> 24) / 255) << 24) | (c & 0x00FFFFFFu);
        if (raw)
            writeRaw(dst, tx, ty, scaled);
        else
            plotPixelKeep(dst, tx, ty, scaled);
    });
    reportZoomed(rt, dst, m);
}

} // namespace zelk::gfx
