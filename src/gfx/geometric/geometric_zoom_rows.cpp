#include "gfx/geometric/geometric_zoom_rows.h"

#include <algorithm>

namespace zelk::gfx {

ZoomRowPlan::ZoomRowPlan(std::vector<int32_t> columns, int32_t sourceWidth, rows::RowForm form)
    : columns_(std::move(columns)) {
    // The permuting form needs sixteen source pixels to load from.
    avx2_ = form >= rows::RowForm::Avx2 && sourceWidth >= 16;
    if (!avx2_) return;
    const size_t groups = columns_.size() / 8;
    base_.resize(groups);
    kind_.resize(groups);
    lanes_.resize(groups * 8);
    for (size_t g = 0; g < groups; ++g) {
        const auto first = columns_.begin() + static_cast<std::ptrdiff_t>(g * 8);
        const auto [low, high] = std::minmax_element(first, first + 8);
        const int32_t spread = *high - *low;
        const int32_t loaded = spread < 8 ? 8 : 16;
        kind_[g] = spread < 8 ? Group::OneLoad : spread < 16 ? Group::TwoLoads : Group::ByPixel;
        // The loads stay inside the source row: a group near its right end loads from
        // further left.
        base_[g] = std::min(*low, sourceWidth - loaded);
        for (size_t k = 0; k < 8; ++k)
            lanes_[g * 8 + k] = columns_[g * 8 + k] - base_[g];
    }
}

void ZoomRowPlan::copy(uint32_t* out, const uint32_t* in) const {
    if (avx2_) {
        copyAvx2(out, in);
        return;
    }
    const int32_t* column = columns_.data();
    for (size_t k = 0; k < columns_.size(); ++k)
        out[k] = in[column[k]];
}

} // namespace zelk::gfx
