#include "gfx/copy/blend_table.h"

namespace zelk::gfx {

const int32_t* blendTable(GfxState& g) {
    constexpr size_t kSize = 256 * 512;
    // Entry (255, 511) is 255 only once the table has been filled.
    if (g.blendTable.size() != kSize || g.blendTable[255 * 512 + 511] != 255) {
        g.blendTable.assign(kSize, 0);
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t k = 0; k < 512; ++k)
                g.blendTable[static_cast<size_t>(a * 512 + k)] = a * (k - 256) / 255;
    }
    return g.blendTable.data();
}

} // namespace zelk::gfx
