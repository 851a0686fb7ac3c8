#pragma once
#include "resource/archive_format.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::resource {

// The bytes of the three archive files.
struct ArchiveImages {
    std::vector<uint8_t> index; // .atm
    std::vector<uint8_t> names; // .nme
    std::vector<uint8_t> data;  // .det
};

// Builds a resource archive in memory, entry by entry, in the order given.
//
// What this writer puts where the reader looks away: the index field at offset 12
// holds 0, and both 4-byte trailers are zero.
class ArchiveWriter {
  public:
    // Adds an entry named `name` (cp932, backslashes between folders) holding
    // `contents`, compressed with packEntry.  False (and nothing added) when the name
    // is empty or holds a NUL, or the archive would outgrow its 32-bit offsets.
    bool add(std::string_view name, std::span<const uint8_t> contents);

    // Adds an entry with stored bytes and unpacked size taken as given (no check that
    // they agree), for archives whose streams were made elsewhere.
    bool addStored(std::string_view name, std::span<const uint8_t> stored, uint32_t unpackedSize);

    size_t entryCount() const { return entryCount_; }

    // The finished files (index and name table with their trailers).
    ArchiveImages finish() const;

    // Writes base.atm, base.nme and base.det (the base path gets the three suffixes).
    // False with a message in `error` when a file cannot be written.
    bool writeFiles(const std::filesystem::path& base, std::string* error) const;

  private:
    ArchiveImages images_;
    size_t entryCount_ = 0;
};

// The three paths of an archive: base + ".atm", ".nme", ".det".
std::filesystem::path archiveIndexPath(const std::filesystem::path& base);
std::filesystem::path archiveNamesPath(const std::filesystem::path& base);
std::filesystem::path archiveDataPath(const std::filesystem::path& base);

} // namespace zelk::resource
