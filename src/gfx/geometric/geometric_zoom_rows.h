#pragma once
#include "gfx/copy/pixel_rows.h"

#include <cstdint>
#include <vector>

namespace zelk::gfx {

// The rows of a nearest-neighbour scaling between two different 32-bit frames: every
// destination pixel k of a row takes source pixel columns[k] of its source row.  The
// plan is made once per copy; the AVX2 form fetches each group of eight destination
// pixels with one or two plain loads and a lane permutation where the group's source
// pixels lie within sixteen of each other (any enlargement, shrinking up to 2x, either
// direction), and pixel by pixel elsewhere.
class ZoomRowPlan {
  public:
    // columns: the source column of each destination pixel, all in [0, sourceWidth).
    ZoomRowPlan(std::vector<int32_t> columns, int32_t sourceWidth, rows::RowForm form);

    int32_t size() const { return static_cast<int32_t>(columns_.size()); }

    // out[k] = in[columns[k]] for the whole row.
    void copy(uint32_t* out, const uint32_t* in) const;

  private:
    // How a group of eight destination pixels is fetched.
    enum class Group : uint8_t { OneLoad, TwoLoads, ByPixel };

    void copyAvx2(uint32_t* out, const uint32_t* in) const;

    std::vector<int32_t> columns_;
    bool avx2_ = false;
    // Per group: where its load starts, how it is fetched, and the lane each of its
    // pixels takes from the loaded pixels.
    std::vector<int32_t> base_;
    std::vector<Group> kind_;
    std::vector<int32_t> lanes_;
};

} // namespace zelk::gfx
