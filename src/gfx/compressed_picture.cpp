#include "gfx/compressed_picture.h"

// The FD and FE decoders are not written yet: pictures in these formats draw nothing.

namespace zelk::gfx {

void decodeFd(Runtime&, Frame&, int32_t, int32_t, const uint8_t*, size_t, int32_t, int32_t) {}
void decodeFe(Runtime&, Frame&, int32_t, int32_t, const uint8_t*, size_t, int32_t, int32_t) {}

} // namespace zelk::gfx
