#pragma once
#include "sound/mixer.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace zelk::sound {

struct MixerLineState {
    uint16_t volume = 65535;
    bool muted = false;
};
using MixerLines = std::array<MixerLineState, kMixerLineCount>;

// Where the line volumes are remembered between runs, as a system mixer remembers
// its state: $XDG_CONFIG_HOME/zelk/mixer.ini, else $HOME/.config/zelk/mixer.ini; empty
// when neither variable is set.
std::filesystem::path defaultMixerSettingsPath();

// The remembered lines; lines the file does not name (or no file) are at full volume
// and not muted.  The file is an INI text:
//   [mixer]
//   master=65535
//   master_mute=0
//   wave=..., wave_mute=..., synth=..., synth_mute=..., cd=..., cd_mute=...
MixerLines loadMixerSettings(const std::filesystem::path& path);
// Writes the file (creating its folder); false when it cannot.
bool saveMixerSettings(const std::filesystem::path& path, const MixerLines& lines);

} // namespace zelk::sound
