#pragma once
#include "picture/picture_bits_writer.h"
#include "picture/picture_encoder_common.h"

namespace zelk::picture {

// Write the colour stream of the picture (everything after the header up to the
// alpha plane).
void encodeFdColours(const EncoderPicture& picture, PictureBitWriter& out);
void encodeFeColours(const EncoderPicture& picture, PictureBitWriter& out);

} // namespace zelk::picture
