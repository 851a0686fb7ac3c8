/*
 * Builds the save folder and the registry file's path from the XDG variables, falling back to
 * folders under the home folder.
 */
#include "config/user_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zelk::config {
namespace {

namespace fs = std::filesystem;

fs::path homeFolder() {
    // HOME is used only when it is absolute. Otherwise the user's password-database entry is used,
    // and "/" as the last resort.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

fs::path baseFolder(const char* variable, const char* fallbackUnderHome) {
    // A value counts only when it starts with '/'; unset or relative values take the fallback.
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    return homeFolder() / fallbackUnderHome;
}

} // namespace

fs::path defaultSaveFolder() {
    return (baseFolder("XDG_DATA_HOME", ".local/share") / "Tarn" / "hoza_mel").lexically_normal();
}

fs::path registryFile() {
    return (baseFolder("XDG_CONFIG_HOME", ".config") / "Tarn" / "ホザメル" / "registry.ini")
        .lexically_normal();
}

} // namespace zelk::config
