/*
 * Reads and writes the 20-byte little-endian index entries and takes NUL-terminated names out of a
 * name-table body. Two lookups give the same answer: ArchiveTables::findEntry scans the entries in
 * index order, while ArchiveNameIndex folds every name once into a hash table keyed by the folded
 * name. Where a name repeats, the hash table keeps the first index.
 */
#include "resource/archive_format.h"

#include "resource/cp932_names.h"

#include <cstring>

namespace zelk::resource {
namespace {

// Little-endian: bytes 01 02 00 00 give 0x0201 = 513. The caller must supply four readable bytes.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<ArchiveEntry> parseArchiveIndex(std::span<const uint8_t> indexBody) {
    // Only whole entries are read: a 45-byte body gives 2 entries, and its last 5 bytes are never
    // read.
    std::vector<ArchiveEntry> entries(indexBody.size() / kIndexEntrySize);
    const uint8_t* p = indexBody.data();
    for (ArchiveEntry& e : entries) {
        e.nameOffset = readU32(p);
        e.dataOffset = readU32(p + 4);
        e.storedSize = readU32(p + 8);
        e.unused = readU32(p + 12);
        e.unpackedSize = readU32(p + 16);
        p += kIndexEntrySize;
    }
    return entries;
}

void appendArchiveEntry(std::vector<uint8_t>& index, const ArchiveEntry& entry) {
    appendU32(index, entry.nameOffset);
    appendU32(index, entry.dataOffset);
    appendU32(index, entry.storedSize);
    appendU32(index, entry.unused);
    appendU32(index, entry.unpackedSize);
}

std::optional<std::string_view> archiveEntryName(std::span<const uint8_t> names, uint32_t offset,
                                                 size_t maxLength) {
    if (offset >= names.size()) return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(names.data()) + offset;
    size_t room = names.size() - offset;
    // Searching maxLength + 1 bytes lets a NUL at position maxLength still be found. Comparing
    // against room first keeps the default maxLength from overflowing. With maxLength 3, "abc\0"
    // is found and "abcd\0" gives nullopt.
    if (maxLength < room) room = maxLength + 1;
    const void* nul = std::memchr(start, 0, room);
    if (!nul) return std::nullopt;
    return std::string_view(start, static_cast<size_t>(static_cast<const char*>(nul) - start));
}

std::optional<size_t> ArchiveTables::findEntry(std::string_view entryName) const {
    if (entryName.size() > kMaxArchiveNameLength) return std::nullopt;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The wanted name's length is the limit, because a longer entry name cannot be equal. At
        // most that many bytes plus one are read of each entry's name.
        auto name = archiveEntryName(names, entries[i].nameOffset, entryName.size());
        if (name && archiveNamesEqual(*name, entryName)) return i;
    }
    return std::nullopt;
}

ArchiveNameIndex::ArchiveNameIndex(const ArchiveTables& tables) {
    firstByFoldedName_.reserve(tables.entries.size());
    for (size_t i = 0; i < tables.entries.size(); ++i) {
        // Names longer than the 260-byte buffer are left out, as the linear scan would never match
        // them.
        auto name = archiveEntryName(tables.names, tables.entries[i].nameOffset, kMaxArchiveNameLength);
        // emplace keeps the first entry of each name: index order decides.
        if (name) firstByFoldedName_.emplace(foldArchiveName(*name), i);
    }
}

std::optional<size_t> ArchiveNameIndex::findEntry(std::string_view entryName) const {
    if (entryName.size() > kMaxArchiveNameLength) return std::nullopt;
    auto it = firstByFoldedName_.find(foldArchiveName(entryName));
    if (it == firstByFoldedName_.end()) return std::nullopt;
    return it->second;
}

} // namespace zelk::resource
