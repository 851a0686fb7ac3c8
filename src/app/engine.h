#pragma once
#include "app/options.h"
#include "text/font_system.h"
#include "vm/runtime.h"

#include <memory>
#include <string>

namespace zelk::app {

struct EngineConfig {
    std::string baseFolder;   // data files resolve against it
    std::string discFolder;   // extra place to look for the game disc (--disc)
    std::string discMarker = "bgm256.atm";
    std::string saveFolder;   // absolute host path of the save folder (the run's choice)
    std::string audioOut;   // --audio-out
    std::string soundFont;  // --soundfont
    std::shared_ptr<text::SystemFontsPreload> fonts; // the system fonts, loading already
};

// Connects every subsystem of this build to the runtime: command groups, the data-file
// layer, frames, sprites.
void attachSubsystems(Runtime& rt, const EngineConfig& config);

// End-of-run outputs asked for on the command line (screenshot, frame dumps).
void finishRun(Runtime& rt, const RunOptions& options);

} // namespace zelk::app
