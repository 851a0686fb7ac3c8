#pragma once
#include "sound/mixer.h"
#include "sound/ogg_decoder.h"
#include "sound/output_format.h"
#include "vm/memory_budget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelk::sound {

// Kinds of sound file a channel plays.
enum ChannelKind : int32_t {
    kWavPcm = 0,   // WAV with PCM samples: copied as they are
    kWavOther = 1, // WAV whose format tag is not PCM: silent
    kOgg = 2,      // Ogg Vorbis: decoded
};

// One playable sound: the whole file in memory, the ring buffer it streams into while
// it plays, and the streaming state.
//
// Who touches what.  The main thread creates the channel, starts and stops it and
// reads `startTime` and `length`.  While the channel streams (from start() until
// stop() returned), the streaming step owns the read position, the write position,
// the decoder and `lastFilled`; the main thread leaves them alone.  The fields both
// sides use (`running`, `startTime`, `length`) are atomic.
struct SoundChannel {
    std::vector<uint8_t> data; // the whole file; empty when it was not found
    MemoryCharge dataCharge;   // data, counted against the run's memory budget
    bool hasData = false;
    int32_t size = 0;
    BufferHandle buffer; // the ring; empty while the channel does not play
    std::atomic<int32_t> startTime{-1};
    std::atomic<int32_t> length{-1};
    uint32_t priority = 0;
    int32_t readPosition = 0;
    int32_t kind = kWavPcm;
    std::string name; // cp932
    // WAV: where the "data" payload starts and how many of its bytes are present.
    uint32_t payloadOffset = 0;
    int32_t dataEnd = 0;
    std::atomic<int32_t> running{0};
    int32_t writePosition = 0;
    OggDecoder ogg;
    int32_t loop = 0;
    int32_t gain = 1;
    int32_t lastFilled = kNoSegment;

    static constexpr int32_t kNoSegment = -1;

    OggInput oggInput() { return {data.data(), size, &readPosition}; }
};

// What the streaming step needs from the rest of the sound system.
struct StreamContext {
    Mixer& mixer;
    std::function<int32_t()> nowMs; // the script clock
    SoundLog log;
};

// Fills segment `segment` of the channel's ring with the next part of the sound.
void fillSegment(SoundChannel& channel, const StreamContext& context, int segment);
// The first step of a started channel: start time, segment 0, play, segments 1-15.
void streamStart(SoundChannel& channel, const StreamContext& context);
// One refill step: fills every segment the play cursor has left since the last step.
void streamRefill(SoundChannel& channel, const StreamContext& context);

} // namespace zelk::sound
