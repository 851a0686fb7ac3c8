/*
 * Reads the settings text that stands for the installation's registry key and writes the install
 * mode, the movie mode and the install folder into the settings. readRegistry first resets the
 * install folder and mode, then passes the whole file's bytes to applyRegistry. applyRegistry
 * trims each line, skips comments and lines without "=", and matches names without regard to case.
 */
#include "config/registry.h"

#include "resource/data_file.h"

#include <vector>

namespace zelk::config {
namespace {

// A value is cut to this many bytes before its first NUL is looked for, so a longer value keeps
// only its first 259 bytes.
constexpr size_t kValueLimit = 259;

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Only A to Z are lowered, so every other byte, including those of multi-byte UTF-8 names, must
// match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The first character's code minus that of "0"; an empty text has only its NUL.
int32_t digitOf(std::string_view text) {
    // Examples: "3" gives 51 - 48 = 3, "-" gives 45 - 48 = -3, and an empty value gives 0 - 48 =
    // -48.
    return (text.empty() ? 0 : static_cast<unsigned char>(text[0])) - '0';
}

} // namespace

void applyRegistry(EnvSettings& env, std::string_view text, const std::string& baseFolder) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // A last line without a '\n' (end is npos) consumes the rest of the text, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view name = trimmed(line.substr(0, eq));
        std::string_view value = trimmed(line.substr(eq + 1)).substr(0, kValueLimit);
        value = value.substr(0, value.find('\0'));
        if (sameName(name, "InstMode")) {
            env.installMode = digitOf(value);
        } else if (sameName(name, "MV_Mode")) {
            env.movieMode = digitOf(value);
        } else if (sameName(name, "InstPath") && !value.empty()) {
            std::filesystem::path folder(value);
            if (folder.is_relative()) folder = std::filesystem::path(baseFolder) / folder;
            std::string path = folder.lexically_normal().native();
            // lexically_normal keeps a trailing separator, as in "a/b/", so it is dropped here;
            // the root "/" keeps its only byte.
            if (path.size() > 1 && path.back() == '/') path.pop_back();
            env.installFolder = path;
        }
    }
}

int readRegistry(EnvSettings& env, const std::string& baseFolder, const std::filesystem::path& file) {
    // These defaults stay when the file is missing or unreadable, and an InstPath line replaces
    // the folder.
    env.installFolder = baseFolder;
    env.installMode = -1;
    resource::DataFile in = resource::DataFile::open(file);
    std::vector<uint8_t> bytes;
    if (!in || !in.readAll(bytes)) return 0;
    applyRegistry(env, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, baseFolder);
    return 1;
}

} // namespace zelk::config
