// The sound, music and CD commands (group 0x500; the movie commands live elsewhere).
#include "sound/sound_state.h"

#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

namespace zelk::sound {
namespace {

// Every command first brings the clock-paced mix up to now, so that what it starts or
// stops takes effect at the command's clock time.
SoundState& begin(Runtime& rt) {
    advanceSoundClock(rt);
    return soundState(rt);
}

// A channel number's channel, or nullptr for numbers outside 0-31 and empty slots.
SoundChannel* channelAt(SoundState& s, int32_t number) {
    // One nullptr covers both numbers outside the slots and free slots, so sndplay, sndstop and
    // sndremain do nothing, or report 0, for either case.
    if (number < 0 || number >= kChannelSlots) return nullptr;
    return s.channels[static_cast<size_t>(number)].get();
}

bool isString(const Value* v) {
    // A value counts as a string only if it has string kind and a non-null text holder; void,
    // integers and empty holders all fail.
    return v && v->kind == kString && v->s;
}

void cmdMidiplay(Runtime& rt, ScriptTask& task) {
    begin(rt);
    const int32_t loop = ngetint(rt, task);
    Value* name = ngetvar(rt, task);
    // A non-string name is passed on to midiPlay as the literal file name "(null)".
    const std::string text = isString(name) ? std::string(name->s->text()) : std::string("(null)");
    releaseValue(rt, name);
    midiPlay(rt, loop, text);
}

void cmdMidistop(Runtime& rt, ScriptTask&) {
    SoundState& s = begin(rt);
    closeMidi(rt);
    // Clearing musicRequest marks that no music is wanted any more.
    s.musicRequest = 0;
}

void cmdWaveplay(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    const int32_t mode = ngetint(rt, task);
    const int32_t pan = ngetint(rt, task);
    const int32_t volume = ngetint(rt, task);
    const int32_t priority = ngetint(rt, task);
    Value* name = ngetvar(rt, task);
    // A missing or void name means stop: the one-shot channel is destroyed, and with it its
    // playback.
    if (!name || name->kind == kVoid) {
        releaseValue(rt, name);
        destroySoundChannel(rt, s.oneShot);
        return;
    }
    if (!isString(name)) {
        releaseValue(rt, name);
        // For a bad name, the current one-shot is left playing.
        reportMessage(rt, sj("ＷＡＶＥ再生"), sj("ファイル名が異常です"));
        return;
    }
    const std::string text(name->s->text());
    releaseValue(rt, name);
    // The old one-shot is stopped and freed before the new one is created, so at most one exists;
    // its gain is always 1.
    destroySoundChannel(rt, s.oneShot);
    s.oneShot = createSoundChannel(rt, text, 1);
    playSoundChannel(rt, *s.oneShot, mode, static_cast<uint32_t>(priority), volume, pan);
}

void cmdSndload(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    const int32_t gain = ngetint(rt, task);
    Value* name = ngetvar(rt, task);
    std::string text = "(null)";
    if (isString(name)) {
        text = name->s->text();
    } else {
        platform::MessageBoxRequest box;
        box.caption = sj("システムの警告");
        box.text = sj("文字列変数でないのに文字列評価されました");
        box.ownedByMainWindow = false;
        // After the warning, loading still goes on, using "(null)" as the file name.
        rt.platform.ui->messageBox(box);
    }
    releaseValue(rt, name);
    for (int slot = 0; slot < kChannelSlots; ++slot) {
        auto& channel = s.channels[static_cast<size_t>(slot)];
        // The lowest free slot wins, so numbers freed by sndfree are reused first.
        if (channel) continue;
        // The slot is taken even when the file is not found.
        channel = createSoundChannel(rt, text, gain);
        pushInt(rt, task, slot);
        return;
    }
    platform::MessageBoxRequest box;
    box.caption = sj("サウンドバッファの作成");
    box.text = sj("これ以上作成できません");
    rt.platform.ui->messageBox(box);
    // With all 32 slots taken, the script gets a void value instead of a slot number. If
    // allocValue returns null, that null is pushed as it is.
    Value* none = allocValue(rt);
    if (none) {
        none->kind = kVoid;
        none->i = 0;
    }
    pushValue(rt, task, none);
}

void cmdSndplay(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    const int32_t mode = ngetint(rt, task);
    const int32_t pan = ngetint(rt, task);
    const int32_t volume = ngetint(rt, task);
    const int32_t priority = ngetint(rt, task);
    const int32_t number = ngetint(rt, task);
    if (SoundChannel* ch = channelAt(s, number))
        playSoundChannel(rt, *ch, mode, static_cast<uint32_t>(priority), volume, pan);
}

void cmdSndstop(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    if (SoundChannel* ch = channelAt(s, ngetint(rt, task))) stopSoundChannel(rt, *ch);
}

void cmdSndfree(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    const int32_t number = ngetint(rt, task);
    // The range is checked here rather than through channelAt, because the slot's unique_ptr
    // itself must be reset. An empty slot is a no-op in destroySoundChannel.
    if (number >= 0 && number < kChannelSlots)
        destroySoundChannel(rt, s.channels[static_cast<size_t>(number)]);
}

void cmdMidiswitch(Runtime& rt, ScriptTask& task) {
    begin(rt);
    const int32_t value = ngetint(rt, task);
    pushInt(rt, task, midiSwitch(rt, value));
}

void cmdPcmswitch(Runtime& rt, ScriptTask& task) {
    begin(rt);
    // The argument is consumed but ignored; the result is always -1.
    ngetint(rt, task);
    pushInt(rt, task, -1);
}

void cmdCdplay(Runtime& rt, ScriptTask& task) {
    begin(rt);
    const int32_t loop = ngetint(rt, task);
    const int32_t track = ngetint(rt, task);
    cdPlay(rt, loop, track);
}

void cmdCdstop(Runtime& rt, ScriptTask&) {
    begin(rt);
    cdStop(rt);
}

void cmdWaveremain(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    // This reports the waveplay channel only; with no one-shot, soundRemainingMs returns 0.
    pushInt(rt, task, soundRemainingMs(rt, s.oneShot.get()));
}

void cmdMixvolume(Runtime& rt, ScriptTask& task) {
    begin(rt);
    const int32_t value = ngetint(rt, task);
    const int32_t line = ngetint(rt, task);
    pushInt(rt, task, mixerVolume(rt, line, value));
}

void cmdSndarray(Runtime& rt, ScriptTask& task) {
    begin(rt);
    Variable* array = ngetbody(rt, task);
    // Without an array variable, the remaining arguments are never read.
    if (!array) return;
    const int32_t loop = ngetint(rt, task);
    const int32_t pan = ngetint(rt, task);
    const int32_t volume = ngetint(rt, task);
    const int32_t priority = ngetint(rt, task);
    // The first dimension counts the samples; each is the low 16 bits of an integer
    // element (other elements are silent).
    std::vector<int16_t> samples(array->dim0 > 0 ? static_cast<size_t>(array->dim0) : 0);
    // The loop is also bounded by slotCount, so samples past the stored elements stay 0. For
    // example, dim0 4 with 2 slots gives two silent samples at the end.
    for (size_t i = 0; i < samples.size() && i < array->slotCount; ++i) {
        const Value* v = array->slots[i];
        // For example, 70000 is 0x11170, and its low 16 bits give 0x1170, which is 4464.
        samples[i] = v && v->kind == kInt ? static_cast<int16_t>(v->i & 0xFFFF) : 0;
    }
    playSampleArray(rt, samples, loop, static_cast<uint32_t>(priority), volume, pan);
}

void cmdSndremain(Runtime& rt, ScriptTask& task) {
    SoundState& s = begin(rt);
    pushInt(rt, task, soundRemainingMs(rt, channelAt(s, ngetint(rt, task))));
}

} // namespace

void registerSoundCommands(CommandTable& commands) {
    commands.set(Cmd::c_midiplay, cmdMidiplay);
    commands.set(Cmd::c_midistop, cmdMidistop);
    commands.set(Cmd::c_waveplay, cmdWaveplay);
    commands.set(Cmd::c_sndload, cmdSndload);
    commands.set(Cmd::c_sndplay, cmdSndplay);
    commands.set(Cmd::c_sndstop, cmdSndstop);
    commands.set(Cmd::c_sndfree, cmdSndfree);
    commands.set(Cmd::c_midiswitch, cmdMidiswitch);
    commands.set(Cmd::c_pcmswitch, cmdPcmswitch);
    commands.set(Cmd::c_cdplay, cmdCdplay);
    commands.set(Cmd::c_cdstop, cmdCdstop);
    commands.set(Cmd::c_waveremain, cmdWaveremain);
    commands.set(Cmd::c_mixvolume, cmdMixvolume);
    commands.set(Cmd::c_sndarray, cmdSndarray);
    commands.set(Cmd::c_sndremain, cmdSndremain);
}

void releaseSoundChannels(Runtime& rt) {
    SoundState& s = soundState(rt);
    // On clock-paced runs the mix is brought up to now first, so sound that has already played
    // still reaches the capture.
    advanceSoundClock(rt);
    // What the main window's destruction closes: the MIDI and CD devices.
    closeMidi(rt);
    cdStop(rt);
    // Every slot is handled; empty ones are skipped inside destroySoundChannel, and each live
    // channel is stopped before it is freed.
    for (auto& channel : s.channels)
        destroySoundChannel(rt, channel);
}

void attachSound(Runtime& rt, SoundOptions options) {
    // The state is created before the commands are registered, so every handler's soundState(rt)
    // finds it set.
    rt.sound = std::make_unique<SoundState>(rt, std::move(options));
    registerSoundCommands(rt.commands);
    // These hooks let the main loop and the shut-down reach the sound subsystem through plain
    // Runtime members.
    rt.soundTick = [](Runtime& r) { soundTick(r); };
    rt.releaseSoundChannels = [](Runtime& r) { releaseSoundChannels(r); };
    rt.shutdownSound = [](Runtime& r) { shutdownSound(r); };
}

} // namespace zelk::sound
