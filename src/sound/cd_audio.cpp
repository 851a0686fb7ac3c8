#include "sound/sound_state.h"

#include "vm/data_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelk::sound {
namespace {

namespace fs = std::filesystem;

void pump(Runtime& rt) {
    rt.platform.ui->pumpMessages();
}

} // namespace

void cdPlayTrack(Runtime& rt, int32_t track) {
    SoundState& s = soundState(rt);
    if (s.cdSource) {
        s.mixer.removeSource(s.cdSource);
        s.cdSource.reset();
    }
    // Positions carry the track number in one byte.
    auto it = s.cdFiles.tracks.find(track & 0xFF);
    if (it == s.cdFiles.tracks.end()) return; // no such track: nothing plays
    std::ifstream in(it->second.path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::string error;
    auto decoder = openTrack(std::move(bytes), it->second.format, error);
    if (!decoder) {
        std::fprintf(stderr, "zelk: cannot play CD track %s: %s\n",
                     it->second.path.string().c_str(), error.c_str());
        return;
    }
    s.cdSource = std::make_shared<CdTrackSource>(std::move(decoder));
    s.mixer.addSource(s.cdSource, MixerLine::Cd);
}

void cdPlay(Runtime& rt, int32_t loop, int32_t track) {
    SoundState& s = soundState(rt);
    if (!rt.resource) return;
    const std::string& disc = dataFiles(rt).discDataFolder();
    if (disc.empty()) return; // CD audio plays only from the game's disc
    if (!openSoundDevice(s)) return;
    // The disc's root holds the game folder hoza_mel/.
    const fs::path root = fs::path(disc).parent_path().parent_path();
    // A second request while a track plays replaces it.
    if (!s.cdDevice) s.cdDevice = s.nextDeviceId++;
    s.cdFiles = findCdTracks(root);
    s.cdTrack = track;
    s.cdTrackCount = s.cdFiles.count();
    cdPlayTrack(rt, track);
    pump(rt);
    s.cdLoopTrack = loop != 0 ? track : -1;
}

void cdStop(Runtime& rt) {
    SoundState& s = soundState(rt);
    if (!s.cdDevice) return;
    if (s.cdSource) {
        s.mixer.removeSource(s.cdSource);
        s.cdSource.reset();
    }
    pump(rt);
    s.cdDevice = 0;
    pump(rt);
}

int32_t mixerVolume(Runtime& rt, int32_t line, int32_t value) {
    SoundState& s = soundState(rt);
    if (line < 0 || line >= kMixerLineCount) return -2;
    MixerLineState& state = s.lines[static_cast<size_t>(line)];
    const MixerLineState before = state;
    if (value == -1) {
        state.muted = true;
    } else if (value >= 0) {
        state.muted = false;
        state.volume = static_cast<uint16_t>(std::min(value, 65535));
    }
    if (state.muted != before.muted || state.volume != before.volume) {
        s.mixer.setLine(static_cast<MixerLine>(line), state.volume, state.muted);
        saveMixerSettings(s.options.mixerSettings, s.lines);
    }
    return state.muted ? -1 : state.volume;
}

} // namespace zelk::sound
