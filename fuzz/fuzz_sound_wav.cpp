// WAV files from arbitrary bytes: the layout the channels find ("fmt " and "data"
// searched in the bytes), the length, the streaming of PCM segments (looping, so a
// payload of any size, even empty, must still fill whole segments) and the CD-track
// decoder of WAV files.
#include "sound/mixer.h"
#include "sound/output_format.h"
#include "sound/sound_channel.h"
#include "sound/track_decoder.h"
#include "sound/wav_format.h"

#include <cstdint>
#include <vector>

using namespace zelk::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const WavLayout layout = parseWav(data, size);
    if (layout.hasFormat) wavLengthMs(static_cast<uint32_t>(size), layout.format.avgBytesPerSecond);

    // The ring the segments go to, made once.
    static Mixer mixer;
    static BufferHandle ring = [] {
        BufferHandle b;
        mixer.createBuffer(PcmFormat{}, kRingBytes, MixerLine::Wave, b);
        return b;
    }();
    SoundChannel channel;
    channel.data.assign(data, data + size);
    channel.size = static_cast<int32_t>(size);
    channel.kind = kWavPcm;
    channel.loop = 1;
    channel.buffer = ring;
    if (layout.hasData) {
        channel.payloadOffset = static_cast<uint32_t>(layout.payloadOffset);
        channel.dataEnd = static_cast<int32_t>(layout.payloadSize);
    }
    const StreamContext context{mixer, [] { return 0; }, [](std::string_view, std::string_view) {}};
    fillSegment(channel, context, 0);
    fillSegment(channel, context, 1);

    std::string error;
    if (auto track = openTrack(std::vector<uint8_t>(data, data + size), TrackFormat::Wav, error)) {
        std::vector<int16_t> frames(2 * 4096);
        for (int i = 0; i < 4 && track->read(frames.data(), 4096) > 0; ++i) {
        }
    }
    return 0;
}
