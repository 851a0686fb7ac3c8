#pragma once
// Records of DataFiles' archive lookup (shared by its source files only).
#include "resource/archive_format.h"
#include "resource/data_file.h"
#include "resource/data_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace zelk::resource {

// An archive's index and name table as last read, valid while the stamps of both
// files stay the same and were already settled when they were read (see
// kSettledNanoseconds).  Nothing of the data file is kept: each lookup reads it afresh.
struct DataFiles::CachedArchive {
    FileStamp indexStamp;
    FileStamp namesStamp;
    int64_t readAt = 0; // wall clock of the read

    bool settled() const {
        return readAt -
                   std::max(modifiedNanoseconds(indexStamp), modifiedNanoseconds(namesStamp)) >=
               kSettledNanoseconds;
    }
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
