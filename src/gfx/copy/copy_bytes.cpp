#include "gfx/copy/copy_bytes.h"

#include <cstdint>
#include <cstring>

namespace zelk::gfx {

void copyBytes(void* dst, const void* src, size_t n, bool mmx) {
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    const size_t block = mmx ? 64 : 4;
    // Single bytes up to the destination's alignment, then whole blocks, then the rest.
    while (n > 0 && reinterpret_cast<uintptr_t>(d) % block != 0) {
        *d++ = *s++;
        --n;
    }
    for (; n >= block; n -= block, d += block, s += block)
        std::memcpy(d, s, block);
    while (n > 0) {
        *d++ = *s++;
        --n;
    }
}

} // namespace zelk::gfx
