// Movie files decoded from arbitrary bytes through the in-memory reader: opening the
// container named by the first byte, decoding and converting pictures and sound, and a
// seek into a range.  Input: one byte choosing the container (of those games ship:
// MPEG program and video streams, AVI, ASF, MP4, MP3), then the file.
//
// Recognising the container among every format FFmpeg knows is fuzz_movie_probe's
// part: told the format, a run here skips that probing, which cost as much as the
// decoding itself.  Bounded: files up to 16 KiB, few packets, pictures up to 320 x 240
// (larger ones are refused by the decoders) converted to 16 x 12, one decoding thread.
#include "movie/movie_decoder.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <string>

using namespace zelk::movie;

namespace {

constexpr const char* kFormats[] = {"mpeg", "mpegvideo", "avi", "asf", "mov", "mp3"};

// One decoder per container, kept from one input to the next: a decoder opening its
// next movie keeps its sound resampler, whose filter bank for a new rate would cost
// more than the rest of a run.
MovieDecoder& decoderFor(size_t format) {
    static MovieDecoder* decoders[std::size(kFormats)] = {};
    if (!decoders[format]) {
        DecoderLimits limits;
        limits.maxWidth = 64;
        limits.maxHeight = 64;
        limits.maxPackets = 8;
        limits.threads = 1;
        limits.probeBytes = 2048;
        limits.format = kFormats[format];
        decoders[format] = new MovieDecoder(limits);
    }
    return *decoders[format];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 + 16 * 1024) return 0;
    MovieDecoder& decoder = decoderFor(data[0] % std::size(kFormats));
    std::string error;
    if (!decoder.openMemory(std::span<const uint8_t>(data + 1, size - 1), error)) return 0;
    decoder.setOutputSize(16, 12);
    VideoPicture picture;
    AudioChunk chunk;
    for (int i = 0; i < 24 && decoder.next(picture, chunk) != MovieDecoder::Output::End; ++i) {
    }
    decoder.setRange(2, 4);
    for (int i = 0; i < 8 && decoder.next(picture, chunk) != MovieDecoder::Output::End; ++i) {
    }
    decoder.close(); // it reads from the input, which goes after the run
    return 0;
}
