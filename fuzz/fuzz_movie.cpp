// Movie files from arbitrary bytes, read through the in-memory reader: probing, opening,
// decoding and converting pictures and sound, and a seek into a range.  Bounded: inputs
// up to 16 KiB, few packets, pictures up to 320 x 240 converted to 16 x 12, one
// decoding thread.  Most of a run's time is FFmpeg's own (probing every format,
// opening decoders, making the resampler), which no bound shortens.
#include "movie/movie_decoder.h"

#include <cstdint>
#include <span>
#include <string>

using namespace zelk::movie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024) return 0;
    DecoderLimits limits;
    limits.maxWidth = 320;
    limits.maxHeight = 240;
    limits.maxPackets = 16;
    limits.threads = 1;
    limits.probeBytes = 2048;
    MovieDecoder decoder(limits);
    std::string error;
    if (!decoder.openMemory(std::span<const uint8_t>(data, size), error)) return 0;
    decoder.setOutputSize(16, 12);
    VideoPicture picture;
    AudioChunk chunk;
    for (int i = 0; i < 24 && decoder.next(picture, chunk) != MovieDecoder::Output::End; ++i) {
    }
    decoder.setRange(2, 4);
    for (int i = 0; i < 8 && decoder.next(picture, chunk) != MovieDecoder::Output::End; ++i) {
    }
    return 0;
}
