// Movie files from arbitrary bytes, read through the in-memory reader: probing, opening,
// decoding and converting pictures and sound, and a seek into a range.  Bounded: few
// packets, small pictures, one decoding thread.
#include "movie/movie_decoder.h"

#include <cstdint>
#include <span>
#include <string>

using namespace zelk::movie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    DecoderLimits limits;
    limits.maxWidth = 640;
    limits.maxHeight = 480;
    limits.maxPackets = 48;
    limits.threads = 1;
    limits.probeBytes = 4096;
    MovieDecoder decoder(limits);
    std::string error;
    if (!decoder.openMemory(std::span<const uint8_t>(data, size), error)) return 0;
    decoder.setOutputSize(16, 12);
    VideoPicture picture;
    AudioChunk chunk;
    for (int i = 0; i < 64 && decoder.next(picture, chunk) != MovieDecoder::Output::End; ++i) {
    }
    decoder.setRange(2, 4);
    for (int i = 0; i < 16 && decoder.next(picture, chunk) != MovieDecoder::Output::End; ++i) {
    }
    return 0;
}
