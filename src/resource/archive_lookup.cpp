// The archive half of the data-file lookup: finding an entry through an archive's
// index and name table, reading its stored bytes and unpacking them.
#include "resource/archive_cache.h"
#include "resource/cp932_names.h"
#include "resource/data_files.h"
#include "resource/unpack.h"

#include <algorithm>
#include <new>

namespace zelk::resource {

bool DataFiles::allowBuffer(uint64_t bytes) {
    if (!memoryGuard_ || memoryGuard_(bytes)) return true;
    refused_ = true;
    refusal_ = {bytes, false};
    return false;
}

// Reads a table file without its 4-byte trailer into `body`.  False when the size
// cannot be read, the file is shorter than the trailer, or the read falls short (a
// failure the lookup retries), and when the table is too large to be read or its
// buffer is refused (refused_ is then set and the lookup ends).
bool DataFiles::readTable(const DataFile& file, std::optional<FileStamp>& stamp,
                          std::vector<uint8_t>& body) {
    stamp = file.stamp();
    if (!stamp || stamp->size < kTrailerSize) return false;
    const uint64_t size = stamp->size - kTrailerSize;
    if (size > kMaxDataFileBytes) {
        refused_ = true;
        return false;
    }
    if (!allowBuffer(size)) return false;
    body.resize(static_cast<size_t>(size));
    return file.readAt(0, body.data(), body.size());
}

const DataFiles::CachedArchive* DataFiles::cachedArchive(const std::filesystem::path& indexPath,
                                                         const std::filesystem::path& folder,
                                                         const std::string& base) {
    if (!cacheArchives_) return nullptr;
    auto it = archives_.find(indexPath.native());
    if (it == archives_.end() || !it->second->settled()) return nullptr;
    auto indexStamp = statPath(indexPath);
    if (!indexStamp || *indexStamp != it->second->indexStamp) return nullptr;
    auto namesPath = resolveIn(folder, base + ".nme");
    auto namesStamp = namesPath ? statPath(*namesPath) : std::nullopt;
    if (!namesStamp || *namesStamp != it->second->namesStamp) return nullptr;
    return it->second.get();
}

std::optional<DataFiles::EntryLocation> DataFiles::findArchiveEntry(std::string_view name) {
    auto split = splitArchiveName(name);
    if (!split) return std::nullopt;
    const std::string base(split->base);

    // A failed read of the index starts the lookup again, a bounded number of times.
    for (int indexAttempt = 0; indexAttempt < kIndexReadAttempts; ++indexAttempt) {
        // The index under the base folder, else in the disc folder; the name table and
        // the data file are then taken from the same folder.  An archive kept from an
        // earlier lookup whose files are unchanged needs no open at all.
        const std::string indexName = base + ".atm";
        std::string prefix;
        std::filesystem::path folder = baseFolder_;
        const CachedArchive* archive = nullptr;
        DataFile index;
        std::optional<std::filesystem::path> indexPath = resolveIn(folder, indexName);
        if (indexPath) archive = cachedArchive(*indexPath, folder, base);
        if (!archive) {
            index = indexPath ? openPath(*indexPath) : DataFile();
            if (!index && !discDataFolder_.empty()) {
                prefix = discDataFolder_;
                folder = discDataFolder_;
                indexPath = resolveIn(folder, indexName);
                if (indexPath) archive = cachedArchive(*indexPath, folder, base);
                if (!archive && indexPath) index = openPath(*indexPath);
            }
        }
        lastPath_ = prefix + indexName;
        if (!archive && !index) return std::nullopt;

        std::unique_ptr<CachedArchive> fresh;
        if (!archive) {
            fresh = std::make_unique<CachedArchive>();
            fresh->readAt = wallClockNanoseconds();
            std::vector<uint8_t> indexBody;
            std::optional<FileStamp> readStamp;
            // Too short to hold its trailer, size unknown or a short read: try again.
            if (!readTable(index, readStamp, indexBody)) {
                if (refused_) return std::nullopt;
                logFileError(0);
                continue;
            }
            fresh->indexStamp = *readStamp;
            fresh->tables.entries = parseArchiveIndex(indexBody);
            index = DataFile();

            // The name table: reopened and read again after a failed read, up to a
            // fixed number of reads in all, logging each failure with its count.
            bool namesRead = false;
            for (int count = 0; count < kNameTableReadAttempts && !namesRead; ++count) {
                lastPath_ = prefix + base + ".nme";
                DataFile names = openFileIn(folder, base + ".nme");
                if (!names) return std::nullopt;
                std::optional<FileStamp> namesStamp;
                if (readTable(names, namesStamp, fresh->tables.names)) {
                    fresh->namesStamp = *namesStamp;
                    namesRead = true;
                } else {
                    if (refused_) return std::nullopt;
                    logFileError(count);
                }
            }
            if (!namesRead) return std::nullopt;

            if (cacheArchives_) {
                fresh->byName.emplace(fresh->tables);
                auto& slot = archives_[indexPath->native()];
                slot = std::move(fresh);
                archive = slot.get();
            } else {
                archive = fresh.get();
            }
        }

        std::optional<size_t> found = archive->byName ? archive->byName->findEntry(split->entry)
                                                      : archive->tables.findEntry(split->entry);
        if (!found) return std::nullopt;
        EntryLocation at;
        at.dataPath = resolveIn(folder, base + ".det");
        at.dataLogName = prefix + base + ".det";
        at.entry = archive->tables.entries[*found];
        return at;
    }
    return std::nullopt;
}

bool DataFiles::readStoredBytes(const EntryLocation& at, std::vector<uint8_t>& stored) {
    lastPath_ = at.dataLogName;
    if (!at.dataPath) return false;
    DataFile data = openPath(*at.dataPath);
    if (!data) return false;
    auto stamp = data.stamp();
    const uint64_t end = uint64_t{at.entry.dataOffset} + at.entry.storedSize;
    if (!stamp || end > stamp->size) return false;
    stored.resize(at.entry.storedSize);
    return data.readAt(at.entry.dataOffset, stored.data(), stored.size());
}

int64_t DataFiles::loadResourceFile(std::string_view name, std::vector<uint8_t>& out) {
    out.clear();
    refused_ = false;
    refusal_ = {};
    name = untilNul(name);
    // A refusal of the memory guard, or a table too large to read.
    auto refusedResult = [&]() -> int64_t { return refusal_.bytes ? kRefusedForMemory : -1; };
    uint64_t asked = 0;
    try {
        if (DataFile file = openDataFile(name)) {
            // Sizes are checked before anything is read.
            auto stamp = file.stamp();
            if (!stamp || stamp->size > kMaxDataFileBytes) return -1;
            asked = stamp->size;
            if (!allowBuffer(asked)) return refusedResult();
            if (!file.readAll(out)) return -1;
            return static_cast<int64_t>(out.size());
        }
        auto at = findArchiveEntry(name);
        if (!at) return refused_ ? refusedResult() : -1;
        const ArchiveEntry& e = at->entry;
        if (e.storedSize > kMaxDataFileBytes || e.unpackedSize > kMaxDataFileBytes) return -1;
        // The stored bytes and the unpacked block live side by side.
        asked = uint64_t{e.storedSize} + std::min<uint64_t>(e.unpackedSize, maxUnpackedSize(e.storedSize));
        if (!allowBuffer(asked)) return refusedResult();
        std::vector<uint8_t> stored;
        if (!readStoredBytes(*at, stored)) return -1;
        return unpackEntry(stored, e.unpackedSize, out);
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        refusal_ = {asked, true};
        return kRefusedForMemory;
    }
}

int DataFiles::resourceExists(std::string_view name) {
    name = untilNul(name);
    if (dataFileExists(name)) return 1;
    refused_ = false;
    try {
        return findArchiveEntry(name) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace zelk::resource
