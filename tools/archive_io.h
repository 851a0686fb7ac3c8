#pragma once
// Archive files as the zelk-tool archive commands see them: read whole, checked, and
// the name conversions between archive entry names (cp932, backslashes) and file names
// on disk (UTF-8, slashes).
#include "resource/archive_format.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelk::tool {

// "bg", "bg.atm", "data/bg.nme" -> the base path "bg" / "data/bg".
std::filesystem::path archiveBase(const std::string& argument);

struct LoadedArchive {
    resource::ArchiveTables tables;
    std::vector<uint8_t> data;
};

// Reads BASE.atm, BASE.nme and BASE.det.  Nullopt with a message in `error` when a file
// is missing or shorter than its trailer.
std::optional<LoadedArchive> readArchive(const std::filesystem::path& base, std::string& error);

// The entry name for a file on disk: its path relative to the packed folder, with
// backslashes, in cp932.  UTF-8 names are converted; names that are not UTF-8 are taken
// as cp932 bytes already.  Nullopt when a character has no cp932 form.
std::optional<std::string> entryNameForPath(const std::filesystem::path& relative);

// The path on disk for an entry name: components converted to UTF-8 (kept as raw bytes
// when they are not valid cp932).  Nullopt for names that would leave the output
// folder (absolute, "..", ".") or are empty.
std::optional<std::filesystem::path> pathForEntryName(std::string_view entryName);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

} // namespace zelk::tool
