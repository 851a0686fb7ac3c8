#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The three files of a resource archive, sharing one base name:
//   NAME.atm  index: 20-byte entries, then a 4-byte trailer
//   NAME.nme  name table: NUL-terminated cp932 names, then a 4-byte trailer
//   NAME.det  data: each entry's compressed bytes at its data offset
// All numbers little-endian.
namespace zelk::resource {

constexpr size_t kIndexEntrySize = 20;
constexpr size_t kTrailerSize = 4;

// One 20-byte index entry.  The field at offset 12 is not used when reading.
struct ArchiveEntry {
    uint32_t nameOffset = 0;   // offset of the name in the name table
    uint32_t dataOffset = 0;   // offset of the stored bytes in the data file
    uint32_t storedSize = 0;   // compressed size
    uint32_t unused = 0;       // offset 12: ignored by the lookup
    uint32_t unpackedSize = 0; // size after unpacking
};

// Entries of an index body (the index file without its trailer): as many whole
// 20-byte entries as fit; bytes after the last whole entry are ignored.
std::vector<ArchiveEntry> parseArchiveIndex(std::span<const uint8_t> indexBody);

// Appends the 20 bytes of an entry.
void appendArchiveEntry(std::vector<uint8_t>& index, const ArchiveEntry& entry);

// Names live in 260-byte buffers: an entry name longer than this never matches a
// lookup (and a wanted name longer than this is found in no archive).  Lookups read no
// more of a name than this, so a name table of huge names cannot slow them down.
constexpr size_t kMaxArchiveNameLength = 259;

// The NUL-terminated name at `offset` of a name-table body (without its trailer).
// Nullopt when the offset lies outside the table or the name has no terminating NUL
// inside it: such an entry has no name and matches nothing.  With maxLength, a name
// longer than maxLength bytes also gives nullopt, and at most maxLength + 1 bytes are
// read.
std::optional<std::string_view> archiveEntryName(std::span<const uint8_t> names, uint32_t offset,
                                                 size_t maxLength = std::numeric_limits<size_t>::max());

// An archive's index and name table, as read for a lookup.
struct ArchiveTables {
    std::vector<ArchiveEntry> entries;
    std::vector<uint8_t> names; // name-table body

    // The first entry, in index order, whose name equals `entryName` with ASCII letters
    // folded (every byte, trail bytes included).  A linear scan that reads at most the
    // wanted name's length plus one byte of each entry's name.
    std::optional<size_t> findEntry(std::string_view entryName) const;
};

// The same answers as ArchiveTables::findEntry from a hash table of folded names, for
// archives that serve many lookups.
class ArchiveNameIndex {
  public:
    explicit ArchiveNameIndex(const ArchiveTables& tables);
    std::optional<size_t> findEntry(std::string_view entryName) const;

  private:
    std::unordered_map<std::string, size_t> firstByFoldedName_;
};

} // namespace zelk::resource
