/*
 * Plays game music from Standard MIDI files through a MidiRenderer attached to the mixer's synth
 * line, and handles completion notices for the MIDI and CD devices. midiPlay resolves a name to a
 * file, and startMidi loads its bytes and opens the renderer with a sound font and the sound
 * device. startMidi then starts playback under a fresh device id. SoundState carries the shared
 * state: musicPath and musicRequest (loop value plus one, 0 for none) let midiSwitch restart the
 * last request when MIDI is turned back on. midiDevice tells onMciNotify which notices belong to
 * the sequence. A failure to open or play turns rt.env.midiSwitch off.
 */
#include "sound/sound_state.h"

#include "vm/data_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelk::sound {
namespace {

namespace fs = std::filesystem;

// Where the end-of-playback loop of MIDI music starts again: 16 in the sequencer's
// time format (milliseconds).
constexpr uint32_t kMidiLoopStartMs = 16;

void pump(Runtime& rt) {
    rt.platform.ui->pumpMessages();
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reading stops at end of file; only a badbit counts as failure, not the end-of-file state.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Opens the "sequencer": the file must be a Standard MIDI file, and the synthesizer
// needs its sound font and the sound device.
bool openSequencer(SoundState& s, const std::string& path) {
    // The file may lie inside the disc image, which only the data-file lookup reads.
    bool read = false;
    if (s.rt.resource) {
        resource::DataFile file = dataFiles(s.rt).openResolved(path);
        read = file && file.readAll(s.musicBytes);
    } else {
        read = readWholeFile(path, s.musicBytes);
    }
    // A MIDI header chunk is 14 bytes ("MThd", a 4-byte length and 6 data bytes), so shorter data
    // or any other tag is refused before the renderer is touched.
    if (!read || s.musicBytes.size() < 14 ||
        std::string(s.musicBytes.begin(), s.musicBytes.begin() + 4) != "MThd")
        return false;
    // The renderer is created once and kept; its sound font is opened only while it is not yet
    // open.
    if (!s.midi) s.midi = std::make_shared<MidiRenderer>();
    if (!s.midi->isOpen()) {
        const std::string font = findSoundFont(s.options.soundFont);
        std::string error = "no sound font found";
        if (font.empty() || !s.midi->open(font, error)) {
            // The message is printed once per SoundState, while false is returned on every
            // failure.
            if (!s.soundFontMissingSaid)
                std::fprintf(stderr,
                             "zelk: MIDI music is off: %s (name a General MIDI sound font with "
                             "--soundfont=FILE or ZELK_SOUNDFONT)\n",
                             error.c_str());
            s.soundFontMissingSaid = true;
            return false;
        }
    }
    return openSoundDevice(s);
}

} // namespace

std::string findSoundFont(const std::string& option) {
    // Search order is the option, then ZELK_SOUNDFONT, then the fixed system paths, where the
    // first regular file wins; empty when nothing is found.
    if (!option.empty()) return option;
    const char* env = std::getenv("ZELK_SOUNDFONT");
    if (env && *env) return env;
    for (const char* path :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
          "/usr/share/sounds/sf3/MuseScore_General.sf3"}) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return path;
    }
    return {};
}

void midiPlay(Runtime& rt, int32_t loop, std::string_view nameCp932) {
    SoundState& s = soundState(rt);
    const std::string file = std::string(nameCp932) + ".mid";
    // A recorded request is closed first, so a new play replaces the old one.
    if (s.musicRequest != 0) closeMidi(rt);
    // As given (under the game folder), else in the disc folder; never from archives.
    std::optional<fs::path> path;
    if (rt.resource) path = dataFiles(rt).resolveDataFile(file);
    std::error_code ec;
    // Without a resource lookup, or when the resolved file cannot be opened, the call returns with
    // the previous request still recorded.
    if (!path || !dataFiles(rt).openResolved(*path)) return;
    s.musicRequest = 0;
    startMidi(rt, fs::absolute(*path, ec).string(), loop);
    // Loop 0 is stored as 1 and loop 1 as 2; midiSwitch subtracts 1 to get the loop value back.
    s.musicRequest = static_cast<int32_t>(static_cast<uint32_t>(loop) + 1u);
}

void startMidi(Runtime& rt, const std::string& path, int32_t loop) {
    SoundState& s = soundState(rt);
    s.musicPath = path;
    // With MIDI off, only the path is kept; a later midiSwitch(rt, 1) starts it.
    if (rt.env.midiSwitch == 0) return; // only remembered
    s.musicLoop = loop;
    if (!openSequencer(s, path)) {
        pump(rt);
        rt.env.midiSwitch = 0;
        return;
    }
    pump(rt);
    // Each started playback gets a new id, so a notice still carrying an older id matches no
    // device and is ignored.
    s.midiDevice = s.nextDeviceId++;
    if (!s.midi->play(s.musicBytes, 0)) {
        s.midiDevice = 0;
        s.musicRequest = 0;
        pump(rt);
        rt.env.midiSwitch = 0;
        return;
    }
    // Removing before adding keeps the renderer in the mixer only once, even if it was still
    // attached from earlier playback.
    s.mixer.removeSource(s.midi);
    s.mixer.addSource(s.midi, MixerLine::Synth);
    pump(rt);
}

void closeMidi(Runtime& rt) {
    SoundState& s = soundState(rt);
    if (s.midiDevice) {
        s.mixer.removeSource(s.midi);
        s.midi->stop();
        pump(rt);
    }
    s.midiDevice = 0;
}

int32_t midiSwitch(Runtime& rt, int32_t value) {
    SoundState& s = soundState(rt);
    if (value == 0) {
        // Values other than 0 and 1 change nothing and just return the current switch.
        if (rt.env.midiSwitch == 1) closeMidi(rt);
        rt.env.midiSwitch = 0;
    } else if (value == 1) {
        const int32_t was = rt.env.midiSwitch;
        rt.env.midiSwitch = 1;
        // The remembered request starts with its own loop value.
        if (was != 1 && s.musicRequest != 0)
            startMidi(rt, s.musicPath,
                      static_cast<int32_t>(static_cast<uint32_t>(s.musicRequest) - 1u));
    }
    return rt.env.midiSwitch;
}

void onMciNotify(Runtime& rt, int32_t code, int32_t device) {
    SoundState& s = soundState(rt);
    // Id 0 marks a closed device, so a notice for device 0 is dropped before it can match one.
    if (device == 0) return;
    if (device == s.cdDevice) {
        // A successful finish with cdLoopTrack >= 0 replays s.cdTrack; any other code stops the
        // CD.
        if (code == kNotifySuccessful && s.cdLoopTrack >= 0) {
            cdPlayTrack(rt, s.cdTrack);
        } else {
            cdStop(rt);
        }
    } else if (device == s.midiDevice) {
        // With loop 1, a successful finish restarts playback at kMidiLoopStartMs; when looping is
        // off or that play fails, the sequence is closed.
        if (code == kNotifySuccessful && s.musicLoop == 1 &&
            s.midi->play(s.musicBytes, kMidiLoopStartMs))
            return;
        closeMidi(rt);
    }
}

} // namespace zelk::sound
