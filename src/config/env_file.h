#pragma once
#include "config/env_settings.h"
#include "resource/atomic_file.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zelk::config {

// The environment file: the settings that outlive a run, and the crash detector.
//
// After a normal end it holds the settings form: ten lines of cp932 text with CR LF
// line ends (the last line, the font name, without one).  While a game runs it holds
// only the running form, one line ending with a bare LF; a start that finds it knows
// the previous run did not end normally (environment status 2).

// "<save folder>/ホザメル.cfg" (the name stored in UTF-8 on disk).
std::filesystem::path environmentFile(const std::filesystem::path& saveFolder);

// Applies the file's bytes to the settings, line by line as a text-mode reader with a
// 255-character line buffer sees them.  The quirks of the format stay as they are: a
// setting is the first character's code minus that of "0" (so "-", as written for
// -1, reads back as -3), the joystick line's "0" and "2" both read back as -1, the
// version line must compute to 4 from its first three characters, and line 3 is
// ignored when the registry gave an install mode.  A file that ends early applies the
// lines it has.
void parseEnvironment(EnvSettings& env, std::string_view bytes);

// Reads the environment file of the save folder; nothing changes (status 0) when there
// is none.
void readEnvironment(EnvSettings& env, const std::filesystem::path& saveFolder);

// The two forms, as the bytes written to disk.
std::string settingsForm(const EnvSettings& env);
std::string runningForm();

// Write the settings form or the running form over the environment file.  The save
// folder is created (with its parents) when missing, so that settings and the crash
// detector work for every game.  The file is replaced atomically: a crash during the
// write leaves the old contents.
resource::WriteResult writeEnvironment(const EnvSettings& env, const std::filesystem::path& saveFolder);
resource::WriteResult writeRunningMarker(const std::filesystem::path& saveFolder);

} // namespace zelk::config
