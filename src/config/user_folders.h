#pragma once
#include <filesystem>

namespace zelk::config {

// Where a run keeps what outlives it, following the XDG base-directory rules (a
// variable that is unset, empty or not an absolute path falls back to the default
// under the home folder):
//
// The save folder: "$XDG_DATA_HOME/Tarn/hoza_mel" (default ~/.local/share/Tarn/hoza_mel).
// Save games, the scripts' own files and the environment file live there.
std::filesystem::path defaultSaveFolder();

// The file that stands for the registry key of the installation:
// "$XDG_CONFIG_HOME/Tarn/ホザメル/registry.ini" (default ~/.config/Tarn/ホザメル/...).
std::filesystem::path registryFile();

} // namespace zelk::config
