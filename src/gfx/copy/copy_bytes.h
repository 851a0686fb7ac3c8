#pragma once
#include <cstddef>

namespace zelk::gfx {

// Copies n bytes between non-overlapping blocks, the way the picture decoders move
// raw rows.  The MMX switch chooses the transfer: 64-byte blocks after aligning the
// destination, or 4-byte words after aligning it; both finish with single bytes and
// both give the same bytes.
void copyBytes(void* dst, const void* src, size_t n, bool mmx);

} // namespace zelk::gfx
