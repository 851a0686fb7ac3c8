#include "sound/sound_state.h"

#include "sound/output_format.h"
#include "sound/wav_format.h"
#include "vm/errors.h"

#include <algorithm>
#include <limits>

namespace zelk::sound {

std::unique_ptr<SoundChannel> createSoundChannel(Runtime& rt, std::string_view name, int32_t gain) {
    auto ch = std::make_unique<SoundChannel>();
    ch->name.assign(name);
    // Case-sensitive, anywhere in the name, as games expect.
    ch->kind = name.find(".ogg") != std::string_view::npos ? kOgg : kWavPcm;
    ch->gain = gain;
    std::vector<uint8_t> bytes;
    const int64_t n = rt.loadResource ? rt.loadResource(name, bytes) : -1;
    if (n < 1 || n > std::numeric_limits<int32_t>::max()) return ch;
    // The file stays loaded while the channel lives: beyond the budget, the run ends
    // (MemoryRefused) as for any script data.
    ch->dataCharge = MemoryCharge(&rt.memory, bytes.size());
    ch->data = std::move(bytes);
    ch->hasData = true;
    ch->size = static_cast<int32_t>(n);
    ch->readPosition = 0;
    if (ch->kind == kOgg) {
        const StreamContext context = soundState(rt).streamContext();
        OggInput in = ch->oggInput();
        ch->ogg.readHeaders(in, context.log);
        ch->length.store(OggDecoder::lengthMs(ch->data.data(), ch->size));
        ch->ogg.startDecoder(in, context.log);
    }
    return ch;
}

namespace {

// Creates the channel's ring buffer: output format for Ogg, the file's own format for
// WAV.  0 or the failing result code.
uint32_t createRing(Runtime& rt, SoundChannel& ch, const WavLayout& wav) {
    SoundState& s = soundState(rt);
    if (ch.kind == kOgg)
        return s.mixer.createBuffer(PcmFormat{}, kRingBytes, MixerLine::Wave, ch.buffer);
    PcmFormat format;
    format.rate = wav.format.rate;
    format.channels = wav.format.channels;
    format.bits = wav.format.bits;
    if (wav.format.tag != 1) {
        // Played with the tag set to PCM, but nothing is ever written into it: a layout
        // the mixer cannot take only changes how fast the silence plays.
        ch.kind = kWavOther;
        if (!format.supported()) format = PcmFormat{};
    }
    return s.mixer.createBuffer(format, kRingBytes, MixerLine::Wave, ch.buffer);
}

} // namespace

int32_t playSoundChannel(Runtime& rt, SoundChannel& ch, int32_t mode, uint32_t priority,
                         int32_t volume, int32_t pan) {
    SoundState& s = soundState(rt);
    if (mode == 2) {
        if (rt.env.soundState == 1 && ch.buffer) {
            s.mixer.setPan(ch.buffer, pan);
            s.mixer.setVolume(ch.buffer, volume);
        }
        return 0;
    }
    ch.loop = mode != 0 ? 1 : 0;
    if (rt.env.soundState == 0) initDirectSound(rt);
    if (rt.env.soundState != 1) return 0;
    if (!ch.hasData) return 1;
    // Starting a channel that plays starts it again from where its data was left.
    if (ch.buffer) stopSoundChannel(rt, ch);

    WavLayout wav;
    if (ch.kind != kOgg) {
        wav = parseWav(ch.data.data(), static_cast<size_t>(ch.size));
        if (!wav.hasFormat) {
            writeErrorLog(rt, "Sndwav", "error10"); // no "fmt " record: nothing to play
            return 0;
        }
        ch.length.store(wavLengthMs(static_cast<uint32_t>(ch.size), wav.format.avgBytesPerSecond));
    }
    ch.priority = priority;
    if (ch.kind != kOgg) {
        if (wav.hasData) {
            ch.payloadOffset = static_cast<uint32_t>(wav.payloadOffset);
            ch.dataEnd = static_cast<int32_t>(
                std::min<uint32_t>(wav.payloadSize, std::numeric_limits<int32_t>::max()));
        } else {
            writeErrorLog(rt, "Sndwav", "error11"); // no "data" chunk: silence
            ch.payloadOffset = 0;
            ch.dataEnd = 0;
        }
    }
    const bool ogg = ch.kind == kOgg;
    if (const uint32_t result = createRing(rt, ch, wav)) {
        reportSoundError(rt, ogg ? "buffer(1) " : "buffer(2) ", result);
        return 0;
    }
    // Volume and pan before the first sample plays.
    s.mixer.setPan(ch.buffer, pan);
    s.mixer.setVolume(ch.buffer, volume);
    // A new ring holds nothing yet, whatever the last one held.
    ch.lastFilled = SoundChannel::kNoSegment;
    s.runner->start(ch);
    return 0;
}

void stopSoundChannel(Runtime& rt, SoundChannel& ch) {
    if (!ch.buffer) return;
    SoundState& s = soundState(rt);
    s.mixer.stop(ch.buffer);
    s.runner->stop(ch);
    s.mixer.release(ch.buffer);
}

void destroySoundChannel(Runtime& rt, std::unique_ptr<SoundChannel>& channel) {
    if (!channel) return;
    // Always stopped first, so that no streaming step outlives its channel.
    stopSoundChannel(rt, *channel);
    channel->ogg.clear();
    channel.reset();
}

int32_t soundRemainingMs(Runtime& rt, const SoundChannel* ch) {
    if (!ch) return 0;
    const int32_t start = ch->startTime.load();
    const int32_t length = ch->length.load();
    if (start < 0) return length;
    const int32_t left =
        static_cast<int32_t>(static_cast<uint32_t>(length) + static_cast<uint32_t>(start) -
                             static_cast<uint32_t>(rt.nowMs()));
    return std::max(left, 0);
}

void playSampleArray(Runtime& rt, const std::vector<int16_t>& samples, int32_t loop,
                     uint32_t priority, int32_t volume, int32_t pan) {
    (void)priority; // priorities only matter to hardware voice allocation
    if (rt.env.soundState == 0) initDirectSound(rt);
    if (rt.env.soundState != 1) return;
    SoundState& s = soundState(rt);
    s.mixer.release(s.sampleBuffer);
    PcmFormat format{22050, 1, 16};
    const uint64_t bytes = 2 * static_cast<uint64_t>(samples.size());
    if (bytes == 0 || bytes > std::numeric_limits<uint32_t>::max()) return;
    if (s.mixer.createBuffer(format, static_cast<uint32_t>(bytes), MixerLine::Wave, s.sampleBuffer))
        return;
    std::vector<uint8_t> le(static_cast<size_t>(bytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        le[2 * i] = static_cast<uint8_t>(samples[i]);
        le[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    }
    s.mixer.write(s.sampleBuffer, 0, le.data(), static_cast<uint32_t>(bytes));
    s.mixer.setPan(s.sampleBuffer, pan);
    s.mixer.setVolume(s.sampleBuffer, volume);
    s.mixer.play(s.sampleBuffer, loop != 0);
}

} // namespace zelk::sound
