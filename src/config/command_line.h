#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk::config {

// What the game's own command-line tokens ask for: "-v<number>" sets the number of
// value cells, "-cd<name>" the disc marker file, any token not starting with '-'
// names the base folder (the last one wins); other options are ignored.
struct GameCommandLine {
    // As given; a number beyond 64 bits saturates (the caller checks the range).
    std::optional<int64_t> poolCapacity;
    std::optional<std::string> discMarker;
    std::optional<std::string> baseFolder;
};

GameCommandLine applyCommandLine(const std::vector<std::string>& tokens);

} // namespace zelk::config
