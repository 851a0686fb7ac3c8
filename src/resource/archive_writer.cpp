/*
 * Assembles the three archive images in memory. Each added entry appends its index record, its
 * NUL-terminated name and its stored bytes, with offsets taken from the current sizes of the name
 * and data images. finish works on a copy, so it can be called again and more entries added
 * afterwards. writeFiles writes the index, then the names, then the data, and stops at the first
 * file that fails.
 */
#include "resource/archive_writer.h"

#include "resource/lz_pack.h"

#include <cstdio>
#include <limits>

namespace zelk::resource {
namespace {

std::filesystem::path withSuffix(const std::filesystem::path& base, const char* suffix) {
    std::filesystem::path p = base;
    p += suffix;
    return p;
}

bool writeWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                std::string* error) {
    // Opening with "wb" truncates an existing file, and an empty image still leaves an empty file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered bytes, so its failure also counts as a failed write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok && error) *error = "cannot write " + path.string();
    return ok;
}

} // namespace

std::filesystem::path archiveIndexPath(const std::filesystem::path& base) {
    return withSuffix(base, ".atm");
}
std::filesystem::path archiveNamesPath(const std::filesystem::path& base) {
    return withSuffix(base, ".nme");
}
std::filesystem::path archiveDataPath(const std::filesystem::path& base) {
    return withSuffix(base, ".det");
}

bool ArchiveWriter::add(std::string_view name, std::span<const uint8_t> contents) {
    // The unpacked size must fit the entry's 32-bit field; addStored checks the packed size.
    if (contents.size() > std::numeric_limits<uint32_t>::max()) return false;
    std::vector<uint8_t> stored = packEntry(contents);
    return addStored(name, stored, static_cast<uint32_t>(contents.size()));
}

bool ArchiveWriter::addStored(std::string_view name, std::span<const uint8_t> stored,
                              uint32_t unpackedSize) {
    constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    // Each check keeps the end of what is appended within 32 bits; the + 1 counts the name's NUL.
    if (images_.names.size() + name.size() + 1 > kLimit ||
        images_.data.size() + stored.size() > kLimit)
        return false;

    ArchiveEntry entry;
    // Offsets are the image sizes before appending. A first entry "a\b" with 10 stored bytes gets
    // name offset 0 and data offset 0; the next entry gets name offset 4 and data offset 10.
    entry.nameOffset = static_cast<uint32_t>(images_.names.size());
    entry.dataOffset = static_cast<uint32_t>(images_.data.size());
    entry.storedSize = static_cast<uint32_t>(stored.size());
    entry.unpackedSize = unpackedSize;
    appendArchiveEntry(images_.index, entry);
    images_.names.insert(images_.names.end(), name.begin(), name.end());
    images_.names.push_back(0);
    images_.data.insert(images_.data.end(), stored.begin(), stored.end());
    ++entryCount_;
    return true;
}

ArchiveImages ArchiveWriter::finish() const {
    ArchiveImages files = images_;
    files.index.insert(files.index.end(), kTrailerSize, 0);
    files.names.insert(files.names.end(), kTrailerSize, 0);
    return files;
}

bool ArchiveWriter::writeFiles(const std::filesystem::path& base, std::string* error) const {
    ArchiveImages files = finish();
    return writeWhole(archiveIndexPath(base), files.index, error) &&
           writeWhole(archiveNamesPath(base), files.names, error) &&
           writeWhole(archiveDataPath(base), files.data, error);
}

} // namespace zelk::resource
