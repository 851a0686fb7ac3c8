#pragma once
#include "resource/data_files.h"
#include "vm/runtime.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelk::files {

// What the open command (0x40a) may open, as a URL for the desktop:
//   - an http:// or https:// address (any case), passed through: its text in UTF-8,
//     with bytes outside printable ASCII percent-encoded;
//   - a file or folder under the game folder, named as data files are (cp932,
//     backslashes, any case), as a file:// URL of its real path, provided that path is
//     still inside the game folder once symbolic links are followed.
// Anything else (other schemes, absolute paths, names climbing out of the folder,
// missing files) gives nullopt.
std::optional<std::string> documentUrl(resource::DataFiles& files, const std::filesystem::path& gameFolder,
                                       std::string_view file);

// The open command: hands the URL to the platform's desktop (no shell, no waiting).  A
// refused name, or one the desktop could not open, is noted in the error log.
void openDocument(Runtime& rt, std::string_view file, std::string_view parameters);

} // namespace zelk::files
