/*
 * Turns a path from the command line into the game folder it names, with a single status query to
 * the file system. A folder comes back absolute and normalized. A file is accepted only when it is
 * obj/autoexec.o or an archive, and the folder above it is taken from the path alone. Names
 * compare without regard to ASCII case.
 */
#include "app/game_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isArchiveFile(const fs::path& file) {
    const std::string extension = lower(file.extension().string());
    return extension == ".atm" || extension == ".nme" || extension == ".det";
}

bool isStartScript(const fs::path& file) {
    return lower(file.filename().string()) == "autoexec.o" &&
           lower(file.parent_path().filename().string()) == "obj";
}

std::string withoutTrailingSeparator(std::string path) {
    // At most one trailing '/' is removed, and a lone "/" is kept so the root stays a path.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

std::optional<std::string> gameFolderFor(const std::string& path, std::string& error) {
    std::error_code ec;
    // "file/" names the file too: the message then says what it is.
    const std::string shown =
        withoutTrailingSeparator(fs::absolute(path, ec).lexically_normal().string());
    const fs::path full(shown);
    // status() with ec sets ec even for a missing path, so not_found has to be tested before ec.
    // Otherwise a missing path would get the generic "cannot look at" message.
    const fs::file_status status = fs::status(full, ec);
    if (fs::is_directory(status)) return shown;
    if (status.type() == fs::file_type::not_found) {
        error = "the game folder '" + shown + "' does not exist";
        return std::nullopt;
    }
    if (ec) {
        error = "cannot look at '" + shown + "': " + ec.message();
        return std::nullopt;
    }
    // obj/autoexec.o gives the folder two levels up: /games/x/obj/autoexec.o gives /games/x.
    if (isStartScript(full)) return full.parent_path().parent_path().string();
    // An archive gives the folder that holds it: /games/x/data.ATM gives /games/x.
    if (isArchiveFile(full)) return full.parent_path().string();
    error = "'" + shown +
            "' is not a folder: name the game folder (the one holding obj/autoexec.o or the "
            "archives), or its obj/autoexec.o or one of its archives";
    return std::nullopt;
}

} // namespace zelk::app
