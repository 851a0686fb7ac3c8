/*
 * Mixes PCM buffers and rendered sources into 44100 Hz stereo 16-bit output. mix() walks the
 * output in chunks. For each chunk, mixBuffer() pulls frames from every playing buffer, and each
 * source renders into scratch_. addScaled() adds everything into 32-bit sums, which are then
 * clamped. A buffer's frames come directly from its cells, frame by frame, or through a
 * RateConverter fed by BufferFrames. Gains are precomputed from volume, pan and line factors
 * whenever one of them changes, so the mix itself only multiplies.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelk::sound {

// A buffer of the mix (see Mixer).  Its samples are held in 16-bit cells so that
// output-format frames can be read in place; other formats are read through the bytes.
class SoundBuffer {
  public:
    PcmFormat format;
    MixerLine line = MixerLine::Wave;
    // A whole number of frames, since createBuffer rounds down; the in-place output path relies on
    // it.
    uint32_t size = 0; // bytes, whole frames
    std::vector<int16_t> cells;
    bool isPlaying = false;
    bool looping = false;
    // Byte offset of the next frame; reaching size means the end.
    uint32_t cursor = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    // 16.16 factors from sideGain with the line factors folded in; 65536 passes samples unchanged.
    int32_t gainLeft = 65536, gainRight = 65536;
    // Present only for rates other than 44100 Hz.
    std::unique_ptr<RateConverter> converter;

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(cells.data()); }

    // Reads the frame at the cursor as two 16-bit samples and advances; false at the end
    // of a buffer that does not loop.
    bool nextFrame(int16_t& left, int16_t& right) {
        // The size check keeps a looping empty buffer from reporting frames forever.
        if (cursor >= size) {
            if (!looping || size == 0) return false;
            cursor = 0;
        }
        const uint8_t* p = bytes() + cursor;
        if (format.bits == 16) {
            // Little-endian 16-bit, assembled byte by byte.
            left = static_cast<int16_t>(p[0] | p[1] << 8);
            right = format.channels == 2 ? static_cast<int16_t>(p[2] | p[3] << 8) : left;
        } else {
            // Unsigned 8-bit centred at 128: 0 becomes -32768, 128 becomes 0, 255 becomes 32512.
            left = static_cast<int16_t>((p[0] - 128) * 256);
            right = format.channels == 2 ? static_cast<int16_t>((p[1] - 128) * 256) : left;
        }
        cursor += format.frameBytes();
        return true;
    }
};

namespace {

// Feeds a buffer's frames, from its play cursor on, to a rate converter.
class BufferFrames final : public FrameSource {
  public:
    explicit BufferFrames(SoundBuffer& buffer) : buffer_(buffer) {}
    size_t readFrames(float* out, size_t maxFrames) override {
        size_t n = 0;
        int16_t l, r;
        while (n < maxFrames && buffer_.nextFrame(l, r)) {
            // The converter was built with the buffer's channel count, so mono sound goes in as
            // one float per frame.
            if (buffer_.format.channels == 2) {
                out[2 * n] = l / 32768.0f;
                out[2 * n + 1] = r / 32768.0f;
            } else {
                out[n] = l / 32768.0f;
            }
            ++n;
        }
        return n;
    }

  private:
    SoundBuffer& buffer_;
};

// Adds n stereo frames scaled by 16.16 factors, rounded, into the sums (a factor of
// 65536 leaves the samples exactly as they are).
void addScaled(int32_t* sum, const int16_t* frames, size_t n, int32_t left, int32_t right) {
    // Rounds to nearest: sample 1001 at factor 32768 gives (32800768 + 32768) >> 16 = 501.
    if (left == 0 && right == 0) return;
    if (left == 65536 && right == 65536) {
        for (size_t i = 0; i < 2 * n; ++i)
            sum[i] += frames[i];
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        sum[2 * i] += (frames[2 * i] * left + 32768) >> 16;
        sum[2 * i + 1] += (frames[2 * i + 1] * right + 32768) >> 16;
    }
}

} // namespace

struct Mixer::Source {
    std::shared_ptr<MixSource> source;
    MixerLine line;
    int32_t volume;
    // One factor for both sides, since sources have no pan.
    int32_t gain = 65536;
};

Mixer::Mixer() : sum_(2 * kChunkFrames), scratch_(2 * kChunkFrames) {
    // Lines start at full volume and unmuted, so a new buffer at volume 0 gets a gain of exactly
    // 65536.
    lineVolume_.fill(65535);
}

Mixer::~Mixer() = default;

int32_t Mixer::sideGain(int32_t volume, int32_t pan, bool right, double lineFactor) {
    // Pan only lowers the side away from it: pan 2000 takes 2000 more off the left. Volume -600 at
    // pan 0 with full lines gives 10^-0.3 × 65536 ≈ 32846 on each side. An attenuation of -10000
    // or a muted line gives 0.
    int32_t attenuation = volume;
    if (!right && pan > 0) attenuation -= pan;
    if (right && pan < 0) attenuation += pan;
    if (attenuation <= -10000 || lineFactor <= 0.0) return 0;
    const double gain = std::pow(10.0, attenuation / 2000.0) * lineFactor;
    return static_cast<int32_t>(std::lround(gain * 65536.0));
}

double Mixer::lineFactor(MixerLine line) const {
    auto factor = [&](MixerLine l) {
        const size_t i = static_cast<size_t>(l);
        return lineMuted_[i] ? 0.0 : lineVolume_[i] / 65535.0;
    };
    // Master scales every other line and is not applied twice to itself.
    return line == MixerLine::Master ? factor(MixerLine::Master)
                                     : factor(MixerLine::Master) * factor(line);
}

// Runs under the lock after a line changes, since every stored gain folds in the line factors.
void Mixer::updateGains() {
    for (auto& b : buffers_) {
        const double f = lineFactor(b->line);
        b->gainLeft = sideGain(b->volume, b->pan, false, f);
        b->gainRight = sideGain(b->volume, b->pan, true, f);
    }
    for (auto& s : sources_)
        s.gain = sideGain(s.volume, 0, false, lineFactor(s.line));
}

uint32_t Mixer::createBuffer(const PcmFormat& format, uint32_t bytes, MixerLine line,
                             BufferHandle& out) {
    // The handle is emptied first, so it stays empty on every error.
    out.reset();
    if (!format.supported()) return kResultBadFormat;
    // 16-bit stereo with 1001 bytes keeps 1000; fewer bytes than one frame leave 0 and fail.
    const uint32_t size = bytes - bytes % format.frameBytes();
    if (size == 0) return kResultInvalidParam;
    auto buffer = std::make_shared<SoundBuffer>();
    buffer->format = format;
    buffer->line = line;
    buffer->size = size;
    // Rounded up to whole 16-bit cells so an odd byte count, possible with 8-bit mono, still fits.
    buffer->cells.assign((size + 1) / 2, 0);
    if (format.rate != 44100) {
        buffer->converter = std::make_unique<RateConverter>(format.rate, format.channels);
        if (!buffer->converter->valid()) return kResultOutOfMemory;
    }
    // The line factors are read under the lock because setLine may change them from another
    // thread.
    std::lock_guard<std::mutex> lock(mutex_);
    const double f = lineFactor(line);
    buffer->gainLeft = sideGain(0, 0, false, f);
    buffer->gainRight = sideGain(0, 0, true, f);
    buffers_.push_back(buffer);
    out = std::move(buffer);
    return kResultOk;
}

void Mixer::release(BufferHandle& buffer) {
    if (!buffer) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase(buffers_, buffer);
    }
    // The handle is dropped only after the lock has been released.
    buffer.reset();
}

void Mixer::write(const BufferHandle& buffer, uint32_t offset, const uint8_t* bytes,
                  uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An offset at or past the end writes nothing; the count is clipped to what remains.
    if (offset >= buffer->size) return;
    std::memcpy(buffer->bytes() + offset, bytes, std::min(count, buffer->size - offset));
}

void Mixer::play(const BufferHandle& buffer, bool looping) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A play() while already playing keeps the current converter and only changes looping.
    if (!buffer->isPlaying && buffer->converter) {
        // A converter that saw the end of the input starts afresh.
        buffer->converter =
            std::make_unique<RateConverter>(buffer->format.rate, buffer->format.channels);
    }
    // A buffer that played to its end restarts from the beginning.
    if (buffer->cursor >= buffer->size) buffer->cursor = 0;
    buffer->looping = looping;
    buffer->isPlaying = true;
}

void Mixer::stop(const BufferHandle& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->isPlaying = false;
}

bool Mixer::playing(const BufferHandle& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffer->isPlaying;
}

uint32_t Mixer::playCursor(const BufferHandle& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The end is reported as 0, the position a restart would use.
    return buffer->cursor >= buffer->size ? 0 : buffer->cursor;
}

bool Mixer::setVolume(const BufferHandle& buffer, int32_t volume) {
    // Checked before locking; out-of-range values change nothing.
    if (volume < -10000 || volume > 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->volume = volume;
    const double f = lineFactor(buffer->line);
    buffer->gainLeft = sideGain(buffer->volume, buffer->pan, false, f);
    buffer->gainRight = sideGain(buffer->volume, buffer->pan, true, f);
    return true;
}

bool Mixer::setPan(const BufferHandle& buffer, int32_t pan) {
    if (pan < -10000 || pan > 10000) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->pan = pan;
    const double f = lineFactor(buffer->line);
    buffer->gainLeft = sideGain(buffer->volume, buffer->pan, false, f);
    buffer->gainRight = sideGain(buffer->volume, buffer->pan, true, f);
    return true;
}

void Mixer::addSource(std::shared_ptr<MixSource> source, MixerLine line, int32_t volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlike setSourceVolume, an out-of-range volume here is clamped, not refused.
    Source s{std::move(source), line, std::clamp(volume, -10000, 0)};
    s.gain = sideGain(s.volume, 0, false, lineFactor(line));
    sources_.push_back(std::move(s));
}

void Mixer::removeSource(const std::shared_ptr<MixSource>& source) {
    // Declared before the lock_guard, so it is destroyed after the unlock and a source's
    // destructor never runs while the mutex is held.
    std::shared_ptr<MixSource> last; // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = sources_.begin(); it != sources_.end(); ++it) {
        if (it->source == source) {
            last = std::move(it->source);
            sources_.erase(it);
            break;
        }
    }
}

bool Mixer::setSourceVolume(const std::shared_ptr<MixSource>& source, int32_t volume) {
    if (volume < -10000 || volume > 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : sources_) {
        if (s.source != source) continue;
        s.volume = volume;
        s.gain = sideGain(volume, 0, false, lineFactor(s.line));
        return true;
    }
    // False when the source was never added or has been removed.
    return false;
}

void Mixer::setLine(MixerLine line, uint16_t volume, bool muted) {
    std::lock_guard<std::mutex> lock(mutex_);
    lineVolume_[static_cast<size_t>(line)] = volume;
    lineMuted_[static_cast<size_t>(line)] = muted;
    updateGains();
}

void Mixer::mixBuffer(SoundBuffer& b, size_t frames) {
    int32_t* sum = sum_.data();
    if (b.converter) {
        BufferFrames input(b);
        // BufferFrames advances the cursor and wraps looping buffers, so a short result means a
        // one-shot buffer ran out, and it stops.
        const size_t got = b.converter->produce(scratch_.data(), frames, input);
        addScaled(sum, scratch_.data(), got, b.gainLeft, b.gainRight);
        if (got < frames) b.isPlaying = false;
        return;
    }
    // In the output format the cells are already interleaved 16-bit stereo, so runs are added in
    // place; cursor / 2 turns the byte offset into a cell index.
    if (b.format.isOutputFormat()) {
        size_t done = 0;
        while (done < frames) {
            if (b.cursor >= b.size) {
                if (!b.looping) {
                    b.isPlaying = false;
                    return;
                }
                b.cursor = 0;
            }
            // A run stops at the buffer's end, where the loop wraps or stops: 1000 bytes left with
            // 1024 frames wanted gives a run of 250 frames.
            const size_t run = std::min<size_t>(frames - done, (b.size - b.cursor) / 4);
            addScaled(sum + 2 * done, b.cells.data() + b.cursor / 2, run, b.gainLeft, b.gainRight);
            b.cursor += static_cast<uint32_t>(run * 4);
            done += run;
        }
        return;
    }
    // 44100 Hz in another layout: frame by frame, exactly.
    int16_t* frame = scratch_.data();
    size_t got = 0;
    while (got < frames && b.nextFrame(frame[2 * got], frame[2 * got + 1]))
        ++got;
    addScaled(sum, frame, got, b.gainLeft, b.gainRight);
    // A buffer that ends mid-chunk contributes only the frames it had.
    if (got < frames) b.isPlaying = false;
}

bool Mixer::idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Any source counts as playing, even one that only renders silence.
    if (!sources_.empty()) return false;
    return std::none_of(buffers_.begin(), buffers_.end(),
                        [](const BufferHandle& b) { return b->isPlaying; });
}

void Mixer::mix(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Works in chunks of at most kChunkFrames because sum_ and scratch_ hold one chunk.
    while (frames > 0) {
        const size_t n = std::min(frames, kChunkFrames);
        std::fill_n(sum_.begin(), 2 * n, 0);
        for (auto& b : buffers_)
            if (b->isPlaying) mixBuffer(*b, n);
        for (auto& s : sources_) {
            s.source->render(scratch_.data(), n);
            // Sources add into the same 32-bit sums after the buffers, with one gain for both
            // sides.
            addScaled(sum_.data(), scratch_.data(), n, s.gain, s.gain);
        }
        // Saturates: two samples of 30000 sum to 60000 and come out as 32767.
        for (size_t i = 0; i < 2 * n; ++i)
            out[i] = static_cast<int16_t>(std::clamp(sum_[i], -32768, 32767));
        out += 2 * n;
        frames -= n;
    }
}

} // namespace zelk::sound
