/*
 * Keeps each mixer line's volume and mute flag in a small INI file between runs.
 * defaultMixerSettingsPath picks the file from the environment. loadMixerSettings starts from the
 * default state and overwrites only entries it can parse from the [mixer] section.
 * saveMixerSettings writes every line to a ".new" file and then renames it over the target. Both
 * load and save name lines through kLineNames, so that table's order must match the MixerLines
 * indices.
 */
#include "sound/mixer_settings.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace zelk::sound {
namespace {

// The index in this table is the MixerLines index; file keys are these names and the same names
// with "_mute" appended.
constexpr const char* kLineNames[kMixerLineCount] = {"master", "wave", "synth", "cd"};

bool parseNumber(const std::string& text, long& value) {
    // At most nine digits keeps the value below 10^9, so the accumulation cannot overflow a long;
    // empty text, signs and inner spaces are refused, e.g. "-5" fails.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    // The length is the last kept index minus the first plus one: for "  ab \r", b is 2 and the
    // last kept index is 3, giving "ab".
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

} // namespace

std::filesystem::path defaultMixerSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is an absolute path; a relative or empty value falls
    // through to HOME.
    if (config && *config == '/') return std::filesystem::path(config) / "zelk" / "mixer.ini";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / "zelk" / "mixer.ini";
    return {};
}

MixerLines loadMixerSettings(const std::filesystem::path& path) {
    MixerLines lines;
    if (path.empty()) return lines;
    std::ifstream in(path);
    std::string raw;
    bool inMixer = false;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // Any other section header turns reading off until "[mixer]" appears again, so keys
            // before the first header are ignored too.
            inMixer = line == "[mixer]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inMixer || eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        long value = 0;
        if (!parseNumber(trim(line.substr(eq + 1)), value)) continue;
        for (int i = 0; i < kMixerLineCount; ++i) {
            const std::string name = kLineNames[i];
            // Out-of-range numbers keep the current value, e.g. "wave=70000" leaves 65535 and
            // "cd_mute=2" leaves the line unmuted; a later duplicate key overwrites an earlier
            // one.
            if (key == name && value <= 65535)
                lines[static_cast<size_t>(i)].volume = static_cast<uint16_t>(value);
            if (key == name + "_mute" && value <= 1)
                lines[static_cast<size_t>(i)].muted = value == 1;
        }
    }
    return lines;
}

bool saveMixerSettings(const std::filesystem::path& path, const MixerLines& lines) {
    if (path.empty()) return false;
    std::error_code ec;
    // A failure here is not reported directly; if the folder is still missing, opening the
    // temporary file fails and false is returned.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        out << "[mixer]\n";
        for (int i = 0; i < kMixerLineCount; ++i) {
            out << kLineNames[i] << '=' << lines[static_cast<size_t>(i)].volume << '\n';
            out << kLineNames[i] << "_mute=" << (lines[static_cast<size_t>(i)].muted ? 1 : 0)
                << '\n';
        }
        if (!out.flush()) return false;
    }
    // The target is replaced only after the whole text was written and flushed, so a failed write
    // returns before the old file is touched; the result reflects the rename alone.
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

} // namespace zelk::sound
