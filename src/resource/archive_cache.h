#pragma once
// Records of DataFiles' archive lookup (shared by its source files only).
#include "resource/archive_format.h"
#include "resource/data_file.h"
#include "resource/data_files.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zelk::resource {

// An archive's index and name table as last read, valid while the stamps of both
// files stay the same.  Nothing of the data file is kept: each lookup reads it afresh.
struct DataFiles::CachedArchive {
    FileStamp indexStamp;
    FileStamp namesStamp;
    ArchiveTables tables;
    std::optional<ArchiveNameIndex> byName; // built for archives kept in the cache
};

// Where a found entry's stored bytes are.
struct DataFiles::EntryLocation {
    std::optional<std::filesystem::path> dataPath; // nullopt: the data file is missing
    std::string dataLogName;                       // "%s.det" as built, for lastPath
    ArchiveEntry entry;
};

} // namespace zelk::resource
