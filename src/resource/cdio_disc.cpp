// Discs read through libcdio: CD-ROM devices, cdrdao TOC files and Nero images; and
// the choice of reader for a path.
#include "resource/cue_sheet.h"
#include "resource/data_file.h"
#include "resource/disc_sectors.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace zelk::resource {

// Linear search by track number; gives nullptr when no track has that number.
const DiscTrack* DiscToc::find(int number) const {
    for (const DiscTrack& t : tracks)
        if (t.number == number) return &t;
    return nullptr;
}

// A track ends where the next one in the table starts, and the last ends at leadOut. With starts 0
// and 15000 and leadOut 20000, track 1 ends at 15000 and track 2 at 20000. An unknown number also
// gives leadOut.
int32_t DiscToc::endOf(int number) const {
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].number == number) return i + 1 < tracks.size() ? tracks[i + 1].start : leadOut;
    return leadOut;
}

namespace {

// libcdio reports through one process-wide handler; its warnings about odd images would
// only clutter standard error (our callers report what matters).
void quietLibcdio() {
    // call_once installs the handler a single time, even when discs are opened from several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] {
        cdio_log_set_handler([](cdio_log_level_t, const char*) {});
    });
}

class CdioDisc final : public DiscSectors {
  public:
    // Takes ownership of cdio, which the destructor destroys. This also happens when ok() is false
    // and openCdio drops the disc.
    CdioDisc(CdIo_t* cdio, std::string path) : cdio_(cdio), path_(std::move(path)) {
        const track_t first = cdio_get_first_track_num(cdio_);
        const track_t count = cdio_get_num_tracks(cdio_);
        if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
            // Track numbers stop at 99, and a track whose start cannot be read is left out.
            for (int t = first; t < first + count && t <= 99; ++t) {
                const lsn_t lsn = cdio_get_track_lsn(cdio_, static_cast<track_t>(t));
                if (lsn == CDIO_INVALID_LSN) continue;
                toc_.tracks.push_back(
                    {t, lsn, cdio_get_track_format(cdio_, static_cast<track_t>(t)) == TRACK_FORMAT_AUDIO});
            }
        }
        const lsn_t leadOut = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
        // An unreadable lead-out becomes 0. If the last track starts after sector 0, the check
        // below then empties the table.
        toc_.leadOut = leadOut == CDIO_INVALID_LSN ? 0 : leadOut;
        // A table of contents that goes backwards is not one to play from.
        for (size_t i = 0; i < toc_.tracks.size(); ++i) {
            const int32_t end = i + 1 < toc_.tracks.size() ? toc_.tracks[i + 1].start : toc_.leadOut;
            if (toc_.tracks[i].start < 0 || end < toc_.tracks[i].start) {
                toc_.tracks.clear();
                break;
            }
        }
    }
    ~CdioDisc() override {
        // Released in reverse order of creation: the paranoia state, then the drive handle without
        // freeing cdio, then cdio itself.
        if (paranoia_) cdio_paranoia_free(paranoia_);
        if (drive_) cdio_cddap_close_no_free_cdio(drive_);
        cdio_destroy(cdio_);
    }

    // False when the constructor found no tracks or emptied a table that runs backwards; openCdio
    // then refuses the disc.
    bool ok() const { return !toc_.tracks.empty(); }
    const DiscToc& toc() const override { return toc_; }
    std::string describe() const override { return path_; }

    bool readData(int32_t lsn, uint8_t* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Valid sectors run from 0 up to, but not including, the lead-out.
        if (lsn < 0 || lsn >= toc_.leadOut) return false;
        return cdio_read_data_sectors(cdio_, out, lsn, kDataSectorBytes, 1) == DRIVER_OP_SUCCESS;
    }

    // Audio goes through libcdio-paranoia, which reads overlapping blocks and checks
    // them against each other, so a drive's jitter and read errors are corrected (on an
    // image the reads simply agree).
    bool readAudio(int32_t lsn, uint32_t count, int16_t* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The run from lsn to lsn + count must end at or before the lead-out; the sum is taken in
        // 64 bits.
        if (lsn < 0 || int64_t{lsn} + count > toc_.leadOut) return false;
        if (!startParanoia()) {
            // Without paranoia the sectors are read directly, with no overlap checking.
            return cdio_read_audio_sectors(cdio_, out, lsn, count) == DRIVER_OP_SUCCESS;
        }
        // A read that continues where the last one stopped needs no seek. A nextLsn_ of -1, set
        // after a failure, forces one.
        if (lsn != nextLsn_) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
        for (uint32_t i = 0; i < count; ++i) {
            const int16_t* sector = cdio_paranoia_read_limited(paranoia_, nullptr, kRetries);
            if (!sector) {
                nextLsn_ = -1;
                return false;
            }
            // Each sector fills kFramesPerSector frames of two int16 samples, so sector i starts
            // at sample i * kFramesPerSector * 2.
            std::memcpy(out + i * kFramesPerSector * 2, sector, kAudioSectorBytes);
        }
        nextLsn_ = lsn + static_cast<int32_t>(count);
        return true;
    }

  private:
    static constexpr int kRetries = 20;

    bool startParanoia() {
        // Only the first call tries to start paranoia, and later calls report whether it worked.
        // After a failure, reads stay direct for good.
        if (paranoiaTried_) return paranoia_ != nullptr;
        paranoiaTried_ = true;
        drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!drive_) return false;
        if (cdio_cddap_open(drive_) != 0) {
            cdio_cddap_close_no_free_cdio(drive_);
            drive_ = nullptr;
            return false;
        }
        paranoia_ = cdio_paranoia_init(drive_);
        // A failed init leaves drive_ open, for the destructor to close.
        if (!paranoia_) return false;
        // Full checking, but a sector that stays unreadable is skipped rather than
        // retried for ever.
        cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        return true;
    }

    CdIo_t* cdio_;
    std::string path_;
    DiscToc toc_;
    std::mutex mutex_;
    bool paranoiaTried_ = false;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    int32_t nextLsn_ = -1;
};

// A plain ISO 9660 image: one data track of 2048-byte sectors.
class IsoFileImage final : public DiscSectors {
  public:
    IsoFileImage(DataFile file, uint64_t size, std::string path)
        : file_(std::move(file)), path_(std::move(path)) {
        toc_.tracks.push_back({1, 0, false});
        // A trailing partial sector is dropped, so a 5000-byte image gives leadOut 2. The count is
        // capped at INT32_MAX.
        toc_.leadOut = static_cast<int32_t>(std::min<uint64_t>(size / kDataSectorBytes, INT32_MAX));
    }
    const DiscToc& toc() const override { return toc_; }
    std::string describe() const override { return path_; }
    bool readData(int32_t lsn, uint8_t* out) override {
        if (lsn < 0 || lsn >= toc_.leadOut) return false;
        // Converting to uint64_t before multiplying keeps the byte offset from overflowing for
        // large sector numbers.
        return file_.readAt(uint64_t(lsn) * kDataSectorBytes, out, kDataSectorBytes);
    }
    bool readAudio(int32_t, uint32_t, int16_t*) override { return false; }

  private:
    DataFile file_; // pread needs no lock
    std::string path_;
    DiscToc toc_;
};

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Lowers case byte by byte and keeps the dot, so "Game.CUE" gives ".cue".
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::unique_ptr<DiscSectors> openCdio(const std::string& path, driver_id_t driver, std::string& error) {
    quietLibcdio();
    CdIo_t* cdio = cdio_open(path.c_str(), driver);
    if (!cdio) {
        error = "not a disc image or drive libcdio can read";
        return nullptr;
    }
    auto disc = std::make_unique<CdioDisc>(cdio, path);
    if (!disc->ok()) {
        error = "no readable table of contents";
        return nullptr;
    }
    return disc;
}

std::unique_ptr<DiscSectors> openIsoFile(const std::string& path, std::string& error) {
    DataFile file = DataFile::open(path);
    auto stamp = file ? file.stamp() : std::nullopt;
    if (!stamp) {
        error = "cannot open the image";
        return nullptr;
    }
    return std::make_unique<IsoFileImage>(std::move(file), stamp->size, path);
}

// True when the file holds an ISO 9660 volume descriptor at sector 16 (2048-byte
// sectors).
bool looksLikeIsoFile(const std::string& path) {
    DataFile file = DataFile::open(path);
    uint8_t id[6] = {};
    // Reads 6 bytes at 16 * 2048. Byte 0 is skipped, and bytes 1 to 5 must read CD001. A failed
    // read gives false.
    return file && file.readAt(16 * kDataSectorBytes, id, sizeof id) && std::memcmp(id + 1, "CD001", 5) == 0;
}

} // namespace

std::unique_ptr<DiscSectors> openCdioDisc(const std::string& path, std::string& error) {
    return openCdio(path, DRIVER_UNKNOWN, error);
}

std::unique_ptr<DiscSectors> openDiscSectors(const std::string& path, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = "no such file";
        return nullptr;
    }
    // Block devices go to libcdio, and anything else that is not a regular file is refused.
    if (S_ISBLK(st.st_mode)) return openCdioDisc(path, error);
    if (!S_ISREG(st.st_mode)) {
        error = "not a disc image";
        return nullptr;
    }
    // A known extension, case ignored, picks the reader directly; only other names lead to
    // probing.
    const std::string ext = lowerExtension(path);
    if (ext == ".cue") return openCueImage(path, error);
    if (ext == ".iso") return openIsoFile(path, error);
    if (ext == ".toc" || ext == ".nrg") return openCdio(path, DRIVER_UNKNOWN, error);
    // Another name: the cue sheet beside it, an image libcdio knows, or a plain ISO.
    std::filesystem::path cue(path);
    cue.replace_extension(".cue");
    std::error_code ec;
    // A cue sheet with the same stem is used first, then the ISO descriptor check, and libcdio
    // last, whose error message then stands.
    if (std::filesystem::is_regular_file(cue, ec)) return openCueImage(cue.string(), error);
    if (looksLikeIsoFile(path)) return openIsoFile(path, error);
    return openCdio(path, DRIVER_UNKNOWN, error);
}

} // namespace zelk::resource
