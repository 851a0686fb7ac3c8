// Ogg Vorbis sound files from arbitrary bytes.  Byte 0 chooses the path for the rest:
// even, the channels' own decoder (headers, priming, two looping segments and the
// length search, as a channel runs them); odd, the CD-track decoders of Ogg Vorbis
// (libvorbisfile) or, with bit 1 set, FLAC (libFLAC), reading a few blocks.
#include "sound/ogg_decoder.h"
#include "sound/output_format.h"
#include "sound/track_decoder.h"

#include <cstdint>
#include <vector>

using namespace zelk::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    const uint8_t mode = data[0];
    const uint8_t* bytes = data + 1;
    const int32_t n = static_cast<int32_t>(size - 1);
    if (mode % 2 == 0) {
        const SoundLog log = [](std::string_view, std::string_view) {};
        int32_t readPosition = 0;
        const OggInput in{bytes, n, &readPosition};
        OggDecoder decoder;
        decoder.readHeaders(in, log);
        OggDecoder::lengthMs(bytes, n);
        decoder.startDecoder(in, log);
        static std::vector<uint8_t> segment(kSegmentBytes);
        for (int i = 0; i < 2; ++i)
            decoder.fill(in, segment.data(), segment.size(), true, mode & 2 ? 2 : 1, log);
        if (readPosition < 0 || readPosition > n) __builtin_trap();
        return 0;
    }
    std::string error;
    auto track = openTrack(std::vector<uint8_t>(bytes, bytes + n),
                           mode & 2 ? TrackFormat::Flac : TrackFormat::Ogg, error);
    if (!track) return 0;
    std::vector<int16_t> frames(2 * 4096);
    for (int i = 0; i < 4 && track->read(frames.data(), 4096) > 0; ++i) {
    }
    return 0;
}
