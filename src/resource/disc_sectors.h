#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk::resource {

// Sizes of a compact disc's sectors: 2048 bytes of user data in a data sector, 2352
// bytes (588 stereo frames of 16-bit samples at 44100 Hz) in an audio sector.
inline constexpr size_t kDataSectorBytes = 2048;
inline constexpr size_t kAudioSectorBytes = 2352;
inline constexpr size_t kFramesPerSector = kAudioSectorBytes / 4;
inline constexpr int32_t kSectorsPerSecond = 75;

// One track of a disc's table of contents: its number and where its index 1 starts,
// counted in sectors from the start of the disc (logical sector numbers).
struct DiscTrack {
    int number = 0;
    int32_t start = 0;
    bool audio = false;
};

// The table of contents: the tracks in order and where the lead-out starts (the end
// of the last track).
struct DiscToc {
    std::vector<DiscTrack> tracks;
    int32_t leadOut = 0;

    const DiscTrack* find(int number) const;
    // Where the track `number` ends: the start of the next track, or the lead-out for
    // the last one.
    int32_t endOf(int number) const;
    int lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
};

// The sectors of a disc: an image file or a drive.  Implementations are safe to use
// from several threads (each read is one locked step), since CD audio is read on the
// sound device's thread while the main thread reads data files.
class DiscSectors {
  public:
    virtual ~DiscSectors() = default;
    virtual const DiscToc& toc() const = 0;
    // The 2048 user bytes of the data sector at `lsn`; false when it cannot be read.
    virtual bool readData(int32_t lsn, uint8_t* out) = 0;
    // `count` audio sectors from `lsn` as interleaved little-endian 16-bit stereo
    // samples; false when any of them cannot be read.
    virtual bool readAudio(int32_t lsn, uint32_t count, int16_t* out) = 0;
    // What the sectors come from, for messages.
    virtual std::string describe() const = 0;
};

// Opens a disc image or a drive: a cue sheet (with its BINARY or MOTOROLA files), a
// plain ISO 9660 image (2048-byte sectors), or through libcdio a cdrdao TOC file, a
// Nero image or a CD-ROM device (whose audio is read through libcdio-paranoia).
// Nullptr with the reason in `error` when it is none of these or cannot be read.
std::unique_ptr<DiscSectors> openDiscSectors(const std::string& path, std::string& error);

// A CD-ROM device (or an image libcdio knows) through libcdio, its audio read with
// libcdio-paranoia: the form the drive of a mounted disc is opened in.
std::unique_ptr<DiscSectors> openCdioDisc(const std::string& path, std::string& error);

} // namespace zelk::resource
