#include "sound/sound_state.h"

#include "sound/disc_track_decoder.h"
#include "vm/data_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelk::sound {
namespace {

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
    const int number = track & 0xFF;
    std::unique_ptr<TrackDecoder> decoder;
    auto it = s.cdFiles.tracks.find(number);
    if (it != s.cdFiles.tracks.end()) {
        // A track file wins over the disc's own audio.
        std::ifstream in(it->second.path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::string error;
        decoder = openTrack(std::move(bytes), it->second.format, error);
        if (!decoder) {
            std::fprintf(stderr, "zelk: cannot play CD track %s: %s\n",
                         it->second.path.string().c_str(), error.c_str());
            return;
        }
    } else if (s.cdDisc) {
        // From the start of the track to the start of the next one, or for the last
        // track to the end of the disc.  A data track does not play.
        const resource::DiscToc& toc = s.cdDisc->toc();
        const resource::DiscTrack* t = toc.find(number);
        if (!t || !t->audio) return;
        decoder = std::make_unique<DiscTrackDecoder>(s.cdDisc, t->start, toc.endOf(number));
    } else {
        return; // no such track: nothing plays
    }
    s.cdSource = std::make_shared<CdTrackSource>(std::move(decoder));
    s.mixer.addSource(s.cdSource, MixerLine::Cd);
}

void cdPlay(Runtime& rt, int32_t loop, int32_t track) {
    SoundState& s = soundState(rt);
    if (!rt.resource) return;
    resource::DataFiles& files = dataFiles(rt);
    if (files.discDataFolder().empty()) return; // CD audio plays only from the game's disc
    if (!openSoundDevice(s)) return;
    // A second request while a track plays replaces it.
    if (!s.cdDevice) s.cdDevice = s.nextDeviceId++;
    // Track files beside the disc, and the disc's own audio when it is an image or sits
    // in a drive; the track count is the highest of the disc and the track files.
    s.cdFiles = findCdTracks(files.discTrackFolder());
    s.cdDisc = files.discAudio();
    s.cdTrack = track;
    s.cdTrackCount = std::max(s.cdDisc ? s.cdDisc->toc().lastTrack() : 0, s.cdFiles.count());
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
