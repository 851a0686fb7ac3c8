/*
 * Builds and runs the device side of the sound subsystem. The SoundState constructor picks either
 * the platform's real-time device or the headless one, chooses a thread runner or a clock runner
 * to match, restores the line volumes and opens the optional capture file. openSoundDevice and
 * initDirectSound open the device lazily on the first play, and the device callback mixes and
 * queues captured frames under captureMutex. On clock-paced runs, advanceSoundClock mixes in
 * chunks up to the current clock time, running refills and notifications at each 100 ms mark. On
 * real-time runs, soundTick polls notifications and flushes the capture queue instead.
 */
#include "sound/sound_state.h"

#include "sound/output_format.h"
#include "sound/sound_errors.h"
#include "vm/errors.h"
#include "vm/messages.h"

#include <algorithm>
#include <cstdio>

namespace zelk::sound {

SoundState::SoundState(Runtime& runtime, SoundOptions opts)
    : rt(runtime), options(std::move(opts)) {
    // A device that plays in real time cannot follow a virtual clock.
    device = rt.platform.audio ? rt.platform.audio : &headlessDevice;
    // realTime is read after this swap, so a run under a virtual clock always takes the
    // ClockStreamRunner branch below, even when the platform offers a real-time device.
    if (device->realTime() && rt.platform.clock->isVirtual()) device = &headlessDevice;
    realTime = device->realTime();
    if (realTime) {
        runner = std::make_unique<ThreadStreamRunner>(streamContext());
    } else {
        auto clocked = std::make_unique<ClockStreamRunner>(streamContext());
        // The raw pointer is taken before the move. It stays valid while runner owns the object
        // and stays null on real-time runs, which never call refillAll.
        clockRunner = clocked.get();
        runner = std::move(clocked);
    }
    // This is the origin of every frame count: output frame n belongs to runStartMs plus n / 44.1
    // ms, both for framesMixed and for padding the capture.
    runStartMs = rt.platform.clock->nowMs();

    lines = loadMixerSettings(options.mixerSettings);
    // Remembered volume and mute are applied to every mixer line before anything can play.
    for (int i = 0; i < kMixerLineCount; ++i)
        mixer.setLine(static_cast<MixerLine>(i), lines[static_cast<size_t>(i)].volume,
                      lines[static_cast<size_t>(i)].muted);

    if (!options.audioOut.empty()) {
        std::string error;
        // A capture that fails to open is reported and the run goes on; later code checks
        // capture.isOpen() and skips capturing.
        if (!capture.open(options.audioOut, error))
            std::fprintf(stderr, "zelk: cannot write the audio capture %s: %s\n",
                         options.audioOut.c_str(), error.c_str());
    }
}

SoundState::~SoundState() {
    // No streaming step and no pull may outlive what they use.
    for (auto& channel : channels)
        if (channel) runner->stop(*channel);
    // Streaming steps are stopped before device->close(), so nothing a runner does can touch a
    // channel during or after the close.
    if (oneShot) runner->stop(*oneShot);
    device->close();
    capture.close();
}

StreamContext SoundState::streamContext() {
    Runtime* r = &rt;
    return StreamContext{
        mixer,
        [r] { return static_cast<int32_t>(r->nowMs()); },
        [r](std::string_view heading, std::string_view text) { writeErrorLog(*r, heading, text); },
    };
}

// --- Device ------------------------------------------------------------------------

bool openSoundDevice(SoundState& s) {
    // Only the first call tries the device. A failure (-1) sticks until shutdownSound resets
    // deviceState to 0.
    if (s.deviceState != 0) return s.deviceState == 1;
    if (s.realTime && s.capture.isOpen()) {
        // The capture starts with the silence from the start of the run until now.
        const uint64_t now = s.rt.platform.clock->nowMs();
        // Example: the device opens 2500 ms into the run, so frameAtMs(2500) silent frames (110250
        // at 44.1 per ms) are written first, which keeps the capture aligned with the clock.
        s.capture.appendSilence(frameAtMs(now > s.runStartMs ? now - s.runStartMs : 0));
    }
    SoundState* state = &s;
    std::string error;
    const bool opened = s.device->open(
        [state](int16_t* out, size_t frames) {
            state->mixer.mix(out, frames);
            if (state->capture.isOpen()) {
                // The lock covers only the insert. flushCapture swaps the queue out under the same
                // mutex, so writing the file happens on the main thread.
                std::lock_guard<std::mutex> lock(state->captureMutex);
                state->captureQueue.insert(state->captureQueue.end(), out, out + 2 * frames);
            }
        },
        error);
    if (!opened) {
        s.deviceState = -1;
        s.deviceError = error;
        std::fprintf(stderr, "zelk: no sound device (%s); playing on without sound\n",
                     error.c_str());
        return false;
    }
    s.deviceState = 1;
    return true;
}

void reportSoundError(Runtime& rt, std::string_view text, uint32_t code) {
    platform::MessageBoxRequest box;
    box.caption = "";
    box.text = std::string(text) + soundResultName(code);
    box.buttons = platform::MessageButtons::Ok;
    box.icon = platform::MessageIcon::None;
    box.ownedByMainWindow = true;
    rt.platform.ui->messageBox(box);
}

void initDirectSound(Runtime& rt) {
    if (rt.env.soundState != 0) return;
    // Setting -1 before the attempt means a failed open is not retried, since commands call
    // initDirectSound only while soundState is 0.
    rt.env.soundState = -1;
    if (!openSoundDevice(soundState(rt))) {
        reportSoundError(rt, sj("DirectSound初期化エラー(1)\nサウンドカードが見つかりません"),
                         kResultNoDriver);
        return;
    }
    rt.env.soundState = 1;
}

namespace {

void flushCapture(SoundState& s) {
    std::vector<int16_t> frames;
    {
        std::lock_guard<std::mutex> lock(s.captureMutex);
        frames.swap(s.captureQueue);
    }
    // The queue holds interleaved stereo samples, so the frame count is half its size.
    s.capture.append(frames.data(), frames.size() / 2);
}

// Mixes on the main thread up to output frame `frame` (clock-paced runs).
void mixClockUntil(SoundState& s, uint64_t frame) {
    while (s.framesMixed < frame) {
        // Chunks are at most 4096 frames, which bounds mixScratch. For example, 10000 frames go as
        // 4096, 4096 and 1808.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(frame - s.framesMixed, 4096));
        // When the mixer is idle, silence is appended without mixing; framesMixed still advances,
        // so the capture keeps pace with the clock.
        if (s.mixer.idle()) {
            s.capture.appendSilence(n);
        } else {
            s.mixScratch.resize(2 * n);
            s.mixer.mix(s.mixScratch.data(), n);
            s.capture.append(s.mixScratch.data(), n);
        }
        s.framesMixed += n;
    }
}

void deliverNotifications(Runtime& rt) {
    SoundState& s = soundState(rt);
    if (s.midiDevice && s.midi && s.midi->finished())
        onMciNotify(rt, kNotifySuccessful, s.midiDevice);
    if (s.cdDevice && s.cdSource && s.cdSource->finished())
        onMciNotify(rt, kNotifySuccessful, s.cdDevice);
}

uint64_t msSinceStart(SoundState& s) {
    const uint64_t now = s.rt.platform.clock->nowMs();
    return now > s.runStartMs ? now - s.runStartMs : 0;
}

} // namespace

void advanceSoundClock(Runtime& rt) {
    if (!rt.sound) return;
    SoundState& s = soundState(rt);
    // pumping blocks re-entry while the loop below is running refills and notifications.
    if (s.realTime || s.pumping) return;
    s.pumping = true;
    const uint64_t now = msSinceStart(s);
    // Example: with now = 250 and nextMarkMs = 100, the loop mixes to 100 and refills, then mixes
    // to 200 and refills, leaving nextMarkMs at 300. The line after the loop then mixes the rest
    // up to 250.
    while (s.nextMarkMs <= now) {
        mixClockUntil(s, frameAtMs(s.nextMarkMs));
        s.clockRunner->refillAll();
        deliverNotifications(rt);
        s.nextMarkMs += kStreamPeriodMs;
    }
    mixClockUntil(s, frameAtMs(now));
    s.pumping = false;
}

void soundTick(Runtime& rt) {
    if (!rt.sound) return;
    SoundState& s = soundState(rt);
    if (!s.realTime) {
        // On clock-paced runs, notifications are delivered inside advanceSoundClock, at the marks.
        advanceSoundClock(rt);
        return;
    }
    // The real-time device's thread does the mixing, so this pass only polls for ended MIDI and CD
    // playback and drains the capture queue.
    deliverNotifications(rt);
    if (s.capture.isOpen()) flushCapture(s);
}

void shutdownSound(Runtime& rt) {
    SoundState& s = soundState(rt);
    // On clock-paced runs this mixes up to now, so the capture already reaches the run's length
    // before the devices close.
    advanceSoundClock(rt);
    closeMidi(rt);
    cdStop(rt);
    destroySoundChannel(rt, s.oneShot);
    s.mixer.release(s.sampleBuffer);
    s.device->close();
    // Both states go back to 0, so a later play command opens the device again through
    // initDirectSound.
    s.deviceState = 0;
    rt.env.soundState = 0;
    if (s.capture.isOpen()) {
        if (s.realTime) {
            flushCapture(s);
            // Real-time captures are padded with silence to the run's current length, because the
            // closed device no longer feeds frames.
            const uint64_t end = frameAtMs(msSinceStart(s));
            if (s.capture.frames() < end) s.capture.appendSilence(end - s.capture.frames());
        }
        if (s.capture.close())
            std::fprintf(stderr, "audio: %s\n", s.options.audioOut.c_str());
        else
            std::fprintf(stderr, "zelk: cannot write the audio capture %s\n",
                         s.options.audioOut.c_str());
    }
}

} // namespace zelk::sound
