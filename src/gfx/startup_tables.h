#pragma once
#include <array>
#include <cstdint>

namespace zelk {
struct Runtime;
}

namespace zelk::gfx {

// Integer square root (rounded down) of a 16-bit value, one result bit at a time.
uint16_t isqrt16(uint16_t v);

// Entry i = integer square root of 64 * i, for i = 0 to 1023 (values 0 to 255).
std::array<uint8_t, 1024> buildSqrtTable();

// The dissolve permutation: the identity, then for i = 0 to 255 entry i swapped with
// entry (next random number) & 0xFF.  Seeds the shared random generator with 3 first,
// so it consumes the generator's first 256 draws of the run.
std::array<int32_t, 256> buildShuffleTable(Runtime& rt);

} // namespace zelk::gfx
