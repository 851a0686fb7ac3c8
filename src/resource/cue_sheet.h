#pragma once
#include "resource/disc_sectors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::resource {

// A cue sheet: the files of a disc image and the tracks laid out in them.
//
// Read commands: FILE "name" BINARY|MOTOROLA, TRACK nn MODE, INDEX nn mm:ss:ff,
// PREGAP and POSTGAP mm:ss:ff.  Track modes: AUDIO, MODE1/2048, MODE1/2352, MODE2/2336,
// MODE2/2352, CDI/2336, CDI/2352.  Other commands (REM, TITLE, PERFORMER, FLAGS, ISRC,
// CATALOG, ...) are skipped.  Positions of INDEX count sectors from the start of the
// current file.
enum class CueMode { Audio, Mode1Cooked, Mode1Raw, Mode2Form, Mode2Raw };

struct CueFile {
    std::string name;       // as written in the sheet
    bool bigEndian = false; // MOTOROLA: audio samples stored most significant byte first
};

struct CueTrack {
    int number = 0;
    CueMode mode = CueMode::Audio;
    size_t file = 0;
    int32_t pregap = 0, postgap = 0; // sectors of silence not stored in the file
    int32_t index0 = -1;             // sector in the file, -1 when absent
    int32_t index1 = -1;
};

struct CueSheet {
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
};

// Bytes per stored sector and where the 2048 user bytes start in a data sector.
uint32_t cueSectorBytes(CueMode mode);
uint32_t cueUserDataOffset(CueMode mode);

// Parses a cue sheet (at most kMaxCueSheetBytes); nullopt with the reason in `error`
// when it is malformed: an unknown track mode or file type, a track outside a file,
// track numbers not rising from 1 to 99, a track without INDEX 01, positions that go
// backwards within a file.
inline constexpr size_t kMaxCueSheetBytes = 1 << 20;
std::optional<CueSheet> parseCueSheet(std::string_view text, std::string& error);

// A run of consecutive disc sectors: stored in a file, or silence (file < 0).
struct CueExtent {
    int32_t lsn = 0;
    int32_t count = 0;
    int file = -1;
    uint64_t offset = 0; // byte offset of the first sector in the file
    CueMode mode = CueMode::Audio;
};

struct CueLayout {
    DiscToc toc;
    std::vector<CueExtent> extents; // by lsn, without gaps
};

// Lays the sheet's tracks out on the disc, given the size of each file: every track
// extends to the next track's first index in the same file, the last track of a file to
// the file's end.  Nullopt with `error` when a file is too short for its tracks.
std::optional<CueLayout> layOutCueSheet(const CueSheet& sheet, const std::vector<uint64_t>& fileSizes,
                                        std::string& error);

// A disc image described by a cue sheet at `cuePath`; its files are found next to the
// sheet (names in any case).
std::unique_ptr<DiscSectors> openCueImage(const std::string& cuePath, std::string& error);

} // namespace zelk::resource
