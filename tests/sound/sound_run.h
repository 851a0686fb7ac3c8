#pragma once
#include "resource/temp_folder.h"
#include "sound/sound_state.h"
#include "support/script.h"
#include "support/sound_fixtures.h"

#include <string>
#include <string_view>

namespace zelk::test {

// A runtime with the sound subsystem over the headless device (the mix follows a
// manual clock), a game folder for data files and a capture file.  Scripts run at the
// current clock time; at() moves the clock and lets the sound follow as the main loop
// would.
struct SoundRun : TestRuntime {
    TempFolder folder;
    uint64_t startMs;

    explicit SoundRun(platform::AudioDevice* device = nullptr);

    sound::SoundState& sound() { return sound::soundState(rt); }
    std::filesystem::path capturePath() const { return folder / "out.wav"; }

    // Assembles and runs the script to its end (commands run at the current time).
    void run(std::string_view source);
    // Moves the clock to `ms` after the start of the run; the sound follows.
    void at(uint64_t ms);
    // The value stack from the bottom up, described as ScriptRun does.
    std::vector<std::string> stack();
    // The error log, with line feeds.
    std::string log() const;
    // Ends the run (the shut-down) and returns the capture, interleaved stereo.
    std::vector<int16_t> finish();
    // The output frame that belongs to `ms` after the start.
    static size_t frameAt(uint64_t ms) { return static_cast<size_t>(ms * 44100 / 1000); }
};

} // namespace zelk::test
