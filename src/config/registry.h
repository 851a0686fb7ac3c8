#pragma once
#include "config/env_settings.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zelk::config {

// The installation's registry key, kept on Linux as a settings file that the packager
// or the player writes (zelk only reads it): lines "Name=text" in UTF-8, names compared
// without regard to case, surrounding blanks ignored, empty lines and lines starting
// with "#", ";" or "[" skipped.  Each text counts up to 259 bytes.  The values:
//   InstMode  the first character's digit becomes the install mode (any value stops
//             the environment file's DirectX line from being applied)
//   InstPath  the install folder (a relative one is taken from the game folder; an
//             empty one keeps the game folder)
//   MV_Mode   the first character's digit becomes the movie mode
// Other names are ignored; a later line wins over an earlier one.
void applyRegistry(EnvSettings& env, std::string_view text, const std::string& baseFolder);

// Starts from the game folder as install folder and install mode -1, then applies the
// file.  Returns 1 when the file could be read, 0 otherwise (the defaults stay).
int readRegistry(EnvSettings& env, const std::string& baseFolder, const std::filesystem::path& file);

} // namespace zelk::config
