#pragma once
#include "resource/data_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelk::files {

// Script file names are cp932 with backslashes ("save\data01.sav"), taken in a folder
// the runtime chose (the save or the install folder).  They map to the disk exactly as
// data-file lookups map them: a trail byte 0x5C is no separator, existing files and
// folders are found under their raw cp932 or UTF-8 names in any case, "." and ".."
// work lexically, and a name that is absolute or climbs above the folder is refused.

// The existing file or folder a name means, for reading; nullopt when there is none.
std::optional<std::filesystem::path> pathForReading(resource::DataFiles& files,
                                                    const std::filesystem::path& folder,
                                                    std::string_view name);

// The path to write a name to: existing components keep their spelling on disk, new
// ones get UTF-8 names.  With createFolders the folder itself (with its parents) and
// every missing folder of the name are created first.  nullopt when the name is
// refused (empty, absolute, or climbing above the folder) or leads through a folder
// below `folder` that is a symbolic link (which could point outside it).
std::optional<std::filesystem::path> pathForWriting(resource::DataFiles& files,
                                                    const std::filesystem::path& folder,
                                                    std::string_view name, bool createFolders);

// The name as messages quote it: the folder (cp932 for display) and the script's name.
std::string displayPath(const std::filesystem::path& folder, std::string_view name);

} // namespace zelk::files
