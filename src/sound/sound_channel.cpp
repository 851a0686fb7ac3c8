#include "sound/sound_channel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zelk::sound {
namespace {

// Kind 0: the "data" payload from the read position on; at its end either round
// again (loop) or silence.
void fillPcm(SoundChannel& ch, uint8_t* out, uint32_t bytes) {
    uint32_t p = 0;
    const uint8_t* payload = ch.data.data() + ch.payloadOffset;
    while (p < bytes) {
        if (ch.readPosition >= ch.dataEnd) {
            // An empty payload cannot loop.
            if (ch.loop != 1 || ch.dataEnd <= 0) break;
            ch.readPosition = 0;
        }
        const uint32_t n =
            std::min<uint32_t>(bytes - p, static_cast<uint32_t>(ch.dataEnd - ch.readPosition));
        std::memcpy(out + p, payload + ch.readPosition, n);
        p += n;
        ch.readPosition += static_cast<int32_t>(n);
    }
    std::memset(out + p, 0, bytes - p);
}

} // namespace

void fillSegment(SoundChannel& ch, const StreamContext& context, int segment) {
    if (segment == ch.lastFilled) return;
    // The segment is prepared here and handed to the buffer whole ("lock" and "unlock").
    std::array<uint8_t, kSegmentBytes> bytes;
    switch (ch.kind) {
    case kWavPcm:
        fillPcm(ch, bytes.data(), kSegmentBytes);
        break;
    case kOgg: {
        OggInput in = ch.oggInput();
        ch.ogg.fill(in, bytes.data(), kSegmentBytes, ch.loop == 1, ch.gain, context.log);
        break;
    }
    default:
        // Kind 1 writes nothing: the segment keeps what it held.
        ch.lastFilled = segment;
        return;
    }
    context.mixer.write(ch.buffer, static_cast<uint32_t>(segment) * kSegmentBytes, bytes.data(),
                        kSegmentBytes);
    ch.lastFilled = segment;
}

void streamStart(SoundChannel& ch, const StreamContext& context) {
    ch.startTime.store(context.nowMs());
    fillSegment(ch, context, 0);
    // The ring always loops; the end of the sound is the filling's business.
    context.mixer.play(ch.buffer, true);
    for (int s = 1; s < kSegmentCount; ++s)
        fillSegment(ch, context, s);
    ch.writePosition = 0;
}

void streamRefill(SoundChannel& ch, const StreamContext& context) {
    const uint32_t cursor = context.mixer.playCursor(ch.buffer);
    // At most the whole ring once: the cursor always lies in some segment.
    for (int i = 0; i < kSegmentCount; ++i) {
        const uint32_t w = static_cast<uint32_t>(ch.writePosition);
        if (w <= cursor && cursor < w + kSegmentBytes) break;
        fillSegment(ch, context, static_cast<int>(w / kSegmentBytes));
        ch.writePosition = static_cast<int32_t>((w + kSegmentBytes) % kRingBytes);
    }
}

} // namespace zelk::sound
