#pragma once
#include "picture/picture_bits_reader.h"

#include <cstdint>

namespace zelk::picture {

class PictureBitWriter;

// The alpha plane of a depth-32 picture, stored after its colours: runs of one alpha
// value, each an 8-bit value and a code of the run length plus one, covering the pixels
// in storage order.  Reading replaces the top byte of each pixel and keeps its colour;
// a run that would pass the last pixel stops there.  Returns false when the stream ends
// before every pixel is covered (the pixels not reached keep their top byte).
bool readAlphaPlane(PictureBitReader& in, uint32_t* pixels, int64_t count);

// Writes the top bytes of the pixels as the alpha plane, in maximal runs.
void writeAlphaPlane(PictureBitWriter& out, const uint32_t* pixels, int64_t count);

} // namespace zelk::picture
