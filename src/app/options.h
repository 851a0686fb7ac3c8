#pragma once
#include "platform/headless/headless_ui.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk::app {

// The display choice of --backend, as the set-up dialog makes it.
enum class BackendChoice { Settings, Gdi, DirectDraw, Direct3D };

// Options of the Linux runtime (those starting with "--"); every other argument is a
// token of the game's own command line.
struct RunOptions {
    bool headless = false;
    bool virtualClock = false;
    uint64_t runMs = 0;
    std::string discFolder;
    std::string saveDir;  // replaces the save folder
    platform::PresetAnswer answer = platform::PresetAnswer::Default;
    std::string screenshot;
    std::string dumpFramesDir;
    std::string audioOut;   // capture of the mixed sound (WAV)
    std::string soundFont;  // sound font for MIDI music
    int scale = 1;
    // Memory budget for script data in MiB (--memory-budget).
    uint64_t memoryBudgetMiB = kDefaultMemoryBudgetMiB;
    static constexpr uint64_t kDefaultMemoryBudgetMiB = 1024;
    static constexpr uint64_t kMaxMemoryBudgetMiB = uint64_t(1) << 20;
    BackendChoice backend = BackendChoice::Settings; // Settings: as the settings say
    bool noSetup = false; // take the saved display choice without the set-up dialog
    bool help = false;
    bool version = false;
    std::vector<std::string> gameTokens;
};

// Parses argv; on a bad option writes a message to `error` and returns nullopt.
std::optional<RunOptions> parseRunOptions(int argc, char** argv, std::string& error);
const char* usageText();

} // namespace zelk::app
