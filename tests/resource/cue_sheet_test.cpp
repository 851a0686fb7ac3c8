// Cue sheets: what is read, what is refused, and how tracks are laid out on the disc.
#include "resource/cue_sheet.h"

#include <gtest/gtest.h>

using namespace zelk::resource;

namespace {

TEST(CueSheet, MalformedSheetsAreRefused) {
    struct Case {
        const char* sheet;
        const char* error;
    };
    // Each sheet must fail to parse, and the error only has to contain the phrase, so messages may
    // add detail; 00:60:00 and 00:00:75 fail because seconds run 0 to 59 and frames 0 to 74.
    for (const Case& c : {
             Case{"", "no tracks"},
             Case{"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "TRACK before FILE"},
             Case{"FILE a.wav WAVE\n", "unsupported file type WAVE"},
             Case{"FILE a BINARY\nTRACK 01 CDG\n", "unsupported track mode"},
             Case{"FILE a BINARY\nTRACK 00 AUDIO\n", "bad track number"},
             Case{"FILE a BINARY\nTRACK 100 AUDIO\n", "bad track number"},
             Case{"FILE a BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\n", "track numbers must rise"},
             Case{"FILE a BINARY\nTRACK 01 AUDIO\nTRACK 02 AUDIO\n", "track without INDEX 01"},
             Case{"FILE a BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", "bad INDEX"},
             Case{"FILE a BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", "bad INDEX"},
             Case{"FILE a BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:10\nINDEX 01 00:00:05\n", "INDEX 01 before INDEX 00"},
             Case{"FILE a BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
                  "track 2 starts before track 1"},
             Case{"FILE a BINARY\nTRACK 01 AUDIO\nPREGAP 2\n", "bad PREGAP"},
         }) {
        std::string error;
        EXPECT_FALSE(parseCueSheet(c.sheet, error)) << c.sheet;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.sheet << " -> " << error;
    }
}

// Sectors come from MM:SS:FF times at 75 frames a second: 00:01:00 is sector 75, 00:01:10 is 85,
// PREGAP 00:02:00 is 150 sectors and 00:00:30 is 30.
TEST(CueSheet, TracksAreLaidOutWithTheirGapsAndSectorSizes) {
    // One file with a raw data track and an audio track with a stored gap (INDEX 00),
    // then a file per track with gaps that are not stored, and MOTOROLA samples.
    const char* text = "\xEF\xBB\xBF"
                       "FILE \"Game (Track 1).bin\" BINARY\n"
                       "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    TITLE \"x\"\n    INDEX 00 00:01:00\n    INDEX 01 00:01:10\n"
                       "    INDEX 02 00:01:20\n"
                       "FILE track3.bin MOTOROLA\n"
                       "  TRACK 03 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n    POSTGAP 00:00:05\n"
                       "  TRACK 04 AUDIO\n    INDEX 00 00:00:30\n"
                       "FILE track4.bin BINARY\n    INDEX 01 00:00:00\n";
    std::string error;
    // The sheet opens with a UTF-8 byte order mark and holds a quoted name with spaces, a TITLE
    // and an INDEX 02, all of which must parse; the last FILE has no TRACK, so its INDEX 01
    // belongs to track 4.
    auto sheet = parseCueSheet(text, error);
    ASSERT_TRUE(sheet) << error;
    ASSERT_EQ(sheet->files.size(), 3u);
    EXPECT_EQ(sheet->files[0].name, "Game (Track 1).bin");
    EXPECT_TRUE(sheet->files[1].bigEndian);
    // File 0: 75 data sectors, then 10 + 90 audio sectors; file 1: 40 sectors (30 of
    // track 3, 10 of track 4's gap); file 2: 50 sectors of track 4.
    auto layout = layOutCueSheet(*sheet, {175 * 2352 + 100, 40 * 2352, 50 * 2352}, error);
    ASSERT_TRUE(layout) << error;
    std::vector<std::tuple<int, int32_t, bool>> toc;
    for (const DiscTrack& t : layout->toc.tracks)
        toc.emplace_back(t.number, t.start, t.audio);
    // Track starts are INDEX 01, not INDEX 00: track 2 at 85, track 3 at 175 + 150 = 325 after its
    // unstored pregap, track 4 at 325 + 40 + 5 = 370 after file 1 and the postgap.
    EXPECT_EQ(toc, (std::vector<std::tuple<int, int32_t, bool>>{
                       {1, 0, false}, {2, 85, true}, {3, 325, true}, {4, 370, true}}));
    // The lead-out is 370 + 50; endOf gives the next track's start, or the lead-out for the last
    // track.
    EXPECT_EQ(layout->toc.leadOut, 420);
    EXPECT_EQ(layout->toc.endOf(2), 325);
    EXPECT_EQ(layout->toc.endOf(4), 420);
    std::vector<std::tuple<int32_t, int32_t, int, uint64_t>> extents;
    for (const CueExtent& e : layout->extents)
        extents.emplace_back(e.lsn, e.count, e.file, e.offset);
    // Extents with file -1 are gaps with no stored bytes; offsets count raw 2352-byte sectors from
    // the start of their file.
    EXPECT_EQ(extents, (std::vector<std::tuple<int32_t, int32_t, int, uint64_t>>{
                           {0, 75, 0, 0},
                           {75, 10, 0, 75 * 2352},
                           {85, 90, 0, 85 * 2352},
                           {175, 150, -1, 0}, // PREGAP
                           {325, 40, 1, 0},   // track 3 and track 4's stored gap
                           {365, 5, -1, 0},   // POSTGAP
                           {370, 50, 2, 0}}));
    // A file too short for its tracks.
    EXPECT_FALSE(layOutCueSheet(*sheet, {80 * 2352, 40 * 2352, 50 * 2352}, error));
    // With 80 sectors in file 0, track 2's INDEX 01 at sector 85 lies past the end, so the error
    // names track 2.
    EXPECT_NE(error.find("track 2"), std::string::npos) << error;
}

TEST(CueSheet, Mode1CookedSectorsBeforeAudioInOneFile) {
    std::string error;
    auto sheet = parseCueSheet("FILE a BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
                               "TRACK 02 AUDIO\nINDEX 01 00:00:20\n",
                               error);
    ASSERT_TRUE(sheet) << error;
    // MODE1/2048 sectors take 2048 bytes in the file and audio sectors 2352, so the file holds 20
    // cooked sectors followed by 7 raw ones.
    auto layout = layOutCueSheet(*sheet, {20 * 2048 + 7 * 2352}, error);
    ASSERT_TRUE(layout) << error;
    ASSERT_EQ(layout->extents.size(), 2u);
    EXPECT_EQ(layout->extents[1].offset, 20u * 2048); // the audio starts after 20 cooked sectors
    EXPECT_EQ(layout->extents[1].count, 7);
    // cueUserDataOffset is checked on its own; for raw mode 2 sectors it is expected to give 24.
    EXPECT_EQ(cueUserDataOffset(CueMode::Mode2Raw), 24u);
}

} // namespace
