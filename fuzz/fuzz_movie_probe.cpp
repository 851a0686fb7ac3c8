// Movie files from arbitrary bytes as the player opens them: the container recognised
// among every format FFmpeg knows, the streams looked into, the best video and sound
// streams chosen and their decoders opened.  Decoding the streams is fuzz_movie's part
// (a run of both would spend most of its time on it).  Bounded like fuzz_movie: inputs
// up to 16 KiB, pictures up to 320 x 240, one decoding thread.
#include "movie/movie_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace zelk::movie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024) return 0;
    DecoderLimits limits;
    limits.maxWidth = 64;
    limits.maxHeight = 64;
    limits.threads = 1;
    limits.probeBytes = 2048;
    MovieDecoder decoder(limits);
    std::string error;
    if (!decoder.openMemory(std::span<const uint8_t>(data, size), error)) return 0;
    // What an opened movie reports must be usable: a picture within the bounds, a rate
    // the player can pace by.
    const MovieInfo& info = decoder.info();
    if (!info.hasVideo && !info.hasAudio) abort();
    if (info.hasVideo && (info.width <= 0 || info.height <= 0 || info.width > 64 ||
                          info.height > 64 || !(info.frameRate >= 1.0 && info.frameRate <= 1000.0)))
        abort();
    return 0;
}
