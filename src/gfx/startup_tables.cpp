/*
 * Builds the two lookup tables the graphics state keeps for a run. One holds square roots found by
 * a bit-by-bit integer method. The other is a pseudo-random permutation of 0-255 used by the
 * dissolves.
 */
#include "gfx/startup_tables.h"

#include "vm/runtime.h"

#include <utility>

namespace zelk::gfx {

uint16_t isqrt16(uint16_t v) {
    uint16_t root = 0;
    uint16_t rest = v;
    // Try each result bit from the highest (bit 7 for a 16-bit argument) down.
    for (uint16_t bit = 1u << 14; bit != 0; bit >>= 2) {
        uint16_t trial = static_cast<uint16_t>(root + bit);
        root >>= 1;
        // Worked: v = 256 (entry 4) ends with root 16. The largest argument, 64 * 1023 = 65472,
        // gives 255, so every table entry fits a byte.
        if (rest >= trial) {
            rest = static_cast<uint16_t>(rest - trial);
            root = static_cast<uint16_t>(root + bit);
        }
    }
    return root;
}

std::array<uint8_t, 1024> buildSqrtTable() {
    std::array<uint8_t, 1024> table{};
    for (uint32_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(isqrt16(static_cast<uint16_t>(64 * i)));
    return table;
}

std::array<int32_t, 256> buildShuffleTable(Runtime& rt) {
    std::array<int32_t, 256> table{};
    for (int32_t i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = i;
    rt.randomState = 3;
    for (size_t i = 0; i < table.size(); ++i) {
        auto j = static_cast<size_t>(rt.nextRandom() & 0xFF);
        // Each step only exchanges two entries, so the table stays a permutation of 0-255 whatever
        // indices the generator yields.
        std::swap(table[i], table[j]);
    }
    return table;
}

} // namespace zelk::gfx
