// A disc image described by a cue sheet: the sheet's layout over its files.
#include "resource/cue_sheet.h"
#include "resource/data_file.h"
#include "resource/host_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

namespace zelk::resource {
namespace {

// Serves sectors of a cue-sheet image by finding the extent that covers an lsn and reading from
// that extent's file, or returning zeros for silence extents. Each read holds mutex_, so calls
// from several threads run one at a time.
class CueImage final : public DiscSectors {
  public:
    CueImage(std::string path, CueLayout layout, std::vector<DataFile> files,
             std::vector<bool> bigEndian)
        : path_(std::move(path)), layout_(std::move(layout)), files_(std::move(files)),
          bigEndian_(std::move(bigEndian)) {}

    const DiscToc& toc() const override { return layout_.toc; }
    std::string describe() const override { return path_; }

    bool readData(int32_t lsn, uint8_t* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const CueExtent* e = extentAt(lsn);
        if (!e || e->mode == CueMode::Audio) return false;
        // Pregap and postgap extents carry their track's mode, so a data track's gap reads as a
        // sector of zeros instead of failing.
        if (e->file < 0) {
            std::memset(out, 0, kDataSectorBytes);
            return true;
        }
        // Skips whole stored sectors, then the header bytes of the mode: for a Mode1Raw extent at
        // lsn 0 and offset 0, lsn 16 starts at 16 * 2352 + 16 = 37648.
        const uint64_t at = e->offset + uint64_t(lsn - e->lsn) * cueSectorBytes(e->mode) +
                            cueUserDataOffset(e->mode);
        return files_[static_cast<size_t>(e->file)].readAt(at, out, kDataSectorBytes);
    }

    bool readAudio(int32_t lsn, uint32_t count, int16_t* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto* bytes = reinterpret_cast<uint8_t*>(out);
        while (count > 0) {
            const CueExtent* e = extentAt(lsn);
            // Any sector in the run that is not audio, or that lies past the lead-out, fails the
            // whole call; the sectors already copied stay in out.
            if (!e || e->mode != CueMode::Audio) return false;
            // Takes at most the sectors left in the current extent: for an extent at lsn 100 with
            // 50 sectors, a request for 20 sectors from lsn 140 reads 10 here and the next 10 from
            // the extent that starts at 150.
            const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(e->lsn + e->count - lsn));
            const size_t size = size_t{n} * kAudioSectorBytes;
            if (e->file < 0) {
                std::memset(bytes, 0, size);
            } else {
                const uint64_t at = e->offset + uint64_t(lsn - e->lsn) * kAudioSectorBytes;
                if (!files_[static_cast<size_t>(e->file)].readAt(at, bytes, size)) return false;
                // A MOTOROLA file holds big-endian samples, so each 16-bit pair is turned to
                // little-endian here to match the other files.
                if (bigEndian_[static_cast<size_t>(e->file)])
                    for (size_t i = 0; i + 1 < size; i += 2)
                        std::swap(bytes[i], bytes[i + 1]);
            }
            bytes += size;
            lsn += static_cast<int32_t>(n);
            count -= n;
        }
        // The samples are little-endian on disc; on a big-endian host they need turning.
        if constexpr (std::endian::native == std::endian::big) {
            auto* all = reinterpret_cast<uint8_t*>(out);
            // Only the bytes written so far are turned, which after a full loop is every requested
            // sample.
            for (uint8_t* p = all; p + 1 < bytes; p += 2)
                std::swap(p[0], p[1]);
        }
        return true;
    }

  private:
    const CueExtent* extentAt(int32_t lsn) const {
        const auto& ex = layout_.extents;
        // upper_bound finds the first extent starting after lsn, so the one before it is the only
        // candidate; extents are sorted by lsn and have no gaps.
        auto it = std::upper_bound(ex.begin(), ex.end(), lsn,
                                   [](int32_t v, const CueExtent& e) { return v < e.lsn; });
        if (it == ex.begin()) return nullptr;
        --it;
        // An lsn below the first extent, or at or past the lead-out, finds no extent.
        return lsn < it->lsn + it->count ? &*it : nullptr;
    }

    std::string path_;
    CueLayout layout_;
    std::vector<DataFile> files_;
    std::vector<bool> bigEndian_; // per file: MOTOROLA byte order
    std::mutex mutex_;
};

} // namespace

std::unique_ptr<DiscSectors> openCueImage(const std::string& cuePath, std::string& error) {
    DataFile cue = DataFile::open(cuePath);
    std::vector<uint8_t> text;
    // The size check runs before the read so that an oversized file is never loaded; a failed open
    // has no stamp and takes the same error path.
    auto stamp = cue ? cue.stamp() : std::nullopt;
    if (!stamp || stamp->size > kMaxCueSheetBytes || !cue.readAll(text)) {
        error = "cannot read the cue sheet";
        return nullptr;
    }
    auto sheet = parseCueSheet(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                               error);
    if (!sheet) return nullptr;

    // The files: as written (relative to the sheet's folder), else by name in any case.
    const std::filesystem::path folder = std::filesystem::path(cuePath).parent_path();
    HostNameResolver resolver;
    std::vector<DataFile> files;
    std::vector<uint64_t> sizes;
    std::vector<bool> bigEndian;
    for (const CueFile& f : sheet->files) {
        std::filesystem::path given(f.name);
        // A relative name is taken from the sheet's folder, not from the working directory.
        DataFile file = DataFile::open(given.is_absolute() ? given : folder / given);
        if (!file) {
            // The fallback looks the name up case-blind in the sheet's folder, using "." when the
            // sheet path has no folder part.
            auto found = resolver.resolve(folder.empty() ? "." : folder, f.name, {});
            if (found) file = DataFile::open(*found);
        }
        auto size = file ? file.stamp() : std::nullopt;
        if (!size) {
            error = "cannot open " + f.name;
            return nullptr;
        }
        // sizes and bigEndian are pushed in the same order as sheet->files, so a track's file
        // index selects the right entry in each of them and in files.
        sizes.push_back(size->size);
        bigEndian.push_back(f.bigEndian);
        files.push_back(std::move(file));
    }
    // The layout needs the real file sizes because the last track of each file runs to the end of
    // that file.
    auto layout = layOutCueSheet(*sheet, sizes, error);
    if (!layout) return nullptr;
    return std::make_unique<CueImage>(cuePath, std::move(*layout), std::move(files),
                                      std::move(bigEndian));
}

} // namespace zelk::resource
