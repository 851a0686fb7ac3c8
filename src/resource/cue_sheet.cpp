/*
 * Parses cue-sheet text into files and tracks one line at a time, then lays those tracks out as
 * sector extents. parseCueSheet checks the order of commands as it reads them: each TRACK belongs
 * to the latest FILE, and INDEX, PREGAP and POSTGAP change the latest track. layOutCueSheet then
 * turns each track into up to four extents: pregap silence, the stored sectors before INDEX 01,
 * the stored sectors from INDEX 01 onward, and postgap silence. The sector sizes from
 * cueSectorBytes decide the byte offsets.
 */
#include "resource/cue_sheet.h"

#include <algorithm>
#include <cctype>

namespace zelk::resource {
namespace {

// Tokens of one line: words separated by blanks, or text in double quotes.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            // A quote with no closing quote takes the rest of the line, and "" gives an empty
            // token.
            const size_t end = close == std::string_view::npos ? line.size() : close;
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A decimal number of 1 to 3 digits.
std::optional<int> smallNumber(std::string_view s) {
    // The three-digit limit keeps the result at 999 or less, so the msf arithmetic cannot
    // overflow.
    if (s.empty() || s.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// mm:ss:ff as a sector count (75 frames a second).
std::optional<int32_t> msf(std::string_view s) {
    const size_t a = s.find(':');
    const size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    auto m = smallNumber(s.substr(0, a));
    auto sec = smallNumber(s.substr(a + 1, b - a - 1));
    auto f = smallNumber(s.substr(b + 1));
    if (!m || !sec || !f || *sec >= 60 || *f >= kSectorsPerSecond) return std::nullopt;
    // With kSectorsPerSecond at 75, "01:02:03" gives (1 * 60 + 2) * 75 + 3 = 4653.
    return (*m * 60 + *sec) * kSectorsPerSecond + *f;
}

std::optional<CueMode> trackMode(const std::string& word) {
    if (word == "AUDIO") return CueMode::Audio;
    if (word == "MODE1/2048") return CueMode::Mode1Cooked;
    if (word == "MODE1/2352") return CueMode::Mode1Raw;
    if (word == "MODE2/2336" || word == "CDI/2336") return CueMode::Mode2Form;
    if (word == "MODE2/2352" || word == "CDI/2352") return CueMode::Mode2Raw;
    return std::nullopt;
}

std::optional<CueSheet> fail(std::string& error, size_t line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
}

} // namespace

uint32_t cueSectorBytes(CueMode mode) {
    switch (mode) {
    case CueMode::Mode1Cooked: return 2048;
    case CueMode::Mode2Form: return 2336;
    default: return 2352;
    }
}

uint32_t cueUserDataOffset(CueMode mode) {
    switch (mode) {
    case CueMode::Mode1Raw: return 16;  // sync and header
    case CueMode::Mode2Raw: return 24;  // sync, header and the form 1 sub-header
    case CueMode::Mode2Form: return 8;  // the sub-header
    default: return 0;
    }
}

std::optional<CueSheet> parseCueSheet(std::string_view text, std::string& error) {
    if (text.size() > kMaxCueSheetBytes) {
        error = "the cue sheet is too large";
        return std::nullopt;
    }
    // A byte-order mark of UTF-8 is not part of the first command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    CueSheet sheet;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t eol = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, eol);
        // Splitting on either '\r' or '\n' accepts LF, CRLF and CR endings; the empty line that
        // comes between '\r' and '\n' has no tokens and is skipped.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNumber;
        const auto words = tokens(line);
        if (words.empty()) continue;
        const std::string command = upper(words[0]);
        if (command == "FILE") {
            // An empty quoted name is refused here, because later code opens files by this name.
            if (words.size() < 3 || words[1].empty()) return fail(error, lineNumber, "FILE needs a name and a type");
            const std::string type = upper(words[2]);
            if (type != "BINARY" && type != "MOTOROLA")
                return fail(error, lineNumber, "unsupported file type " + type);
            // Any type other than MOTOROLA is BINARY at this point, so one bool is enough to
            // record the type.
            sheet.files.push_back({std::string(words[1]), type == "MOTOROLA"});
        } else if (command == "TRACK") {
            if (sheet.files.empty()) return fail(error, lineNumber, "TRACK before FILE");
            auto number = words.size() >= 3 ? smallNumber(words[1]) : std::nullopt;
            auto mode = words.size() >= 3 ? trackMode(upper(words[2])) : std::nullopt;
            if (!number || *number < 1 || *number > 99) return fail(error, lineNumber, "bad track number");
            if (!mode) return fail(error, lineNumber, "unsupported track mode");
            if (!sheet.tracks.empty()) {
                const CueTrack& last = sheet.tracks.back();
                if (*number <= last.number) return fail(error, lineNumber, "track numbers must rise");
                // The check that the previous track has INDEX 01 happens when the next TRACK
                // starts; the last track is checked after the loop.
                if (last.index1 < 0) return fail(error, lineNumber, "track without INDEX 01");
            }
            CueTrack track;
            track.number = *number;
            track.mode = *mode;
            // A track first belongs to the latest FILE; an INDEX 01 after a later FILE can move
            // it.
            track.file = sheet.files.size() - 1;
            sheet.tracks.push_back(track);
        } else if (command == "INDEX" || command == "PREGAP" || command == "POSTGAP") {
            if (sheet.tracks.empty()) return fail(error, lineNumber, command + " outside a track");
            CueTrack& track = sheet.tracks.back();
            if (command == "INDEX") {
                auto number = words.size() >= 3 ? smallNumber(words[1]) : std::nullopt;
                auto at = words.size() >= 3 ? msf(words[2]) : std::nullopt;
                if (!number || !at) return fail(error, lineNumber, "bad INDEX");
                // The track began in an earlier file, so this INDEX follows a new FILE line.
                if (track.file != sheet.files.size() - 1) {
                    // INDEX 01 in a later file than the track began in: the gap before it
                    // stays at the end of the earlier file, and the track lives in the new
                    // one.  Other indexes there only mark places.
                    if (*number == 1) {
                        track.file = sheet.files.size() - 1;
                        // index0 is cleared because it counted sectors in the old file; the gap
                        // sectors stay at the end of that file, where the previous track runs to
                        // the file's end and takes them in.
                        track.index0 = -1;
                        track.index1 = *at;
                    }
                    continue;
                }
                if (*number == 0) {
                    track.index0 = *at;
                } else if (*number == 1) {
                    // This comparison only holds when INDEX 00 comes first; if index0 is still -1,
                    // any position passes.
                    if (track.index0 > *at) return fail(error, lineNumber, "INDEX 01 before INDEX 00");
                    track.index1 = *at;
                }
                // Higher indexes only mark places within the track.
            } else {
                auto length = words.size() >= 2 ? msf(words[1]) : std::nullopt;
                if (!length) return fail(error, lineNumber, "bad " + command);
                (command == "PREGAP" ? track.pregap : track.postgap) = *length;
            }
        }
    }
    if (sheet.tracks.empty()) {
        error = "no tracks";
        return std::nullopt;
    }
    if (sheet.tracks.back().index1 < 0) {
        error = "track without INDEX 01";
        return std::nullopt;
    }
    // Within a file, each track begins where or after the one before it starts.
    for (size_t i = 1; i < sheet.tracks.size(); ++i) {
        const CueTrack& a = sheet.tracks[i - 1];
        const CueTrack& b = sheet.tracks[i];
        const int32_t begin = b.index0 >= 0 ? b.index0 : b.index1;
        // A track's beginning is INDEX 00 when present, else INDEX 01. It may equal the previous
        // track's INDEX 01, which leaves that track empty, and layOutCueSheet then rejects it as
        // too short.
        if (a.file == b.file && begin < a.index1) {
            error = "track " + std::to_string(b.number) + " starts before track " +
                    std::to_string(a.number);
            return std::nullopt;
        }
    }
    return sheet;
}

std::optional<CueLayout> layOutCueSheet(const CueSheet& sheet, const std::vector<uint64_t>& fileSizes,
                                        std::string& error) {
    // Far more than any compact disc holds: keeps every sector number within 32 bits.
    constexpr int64_t kMaxSectors = 10'000'000;
    CueLayout layout;
    int64_t lsn = 0;
    // add skips runs of zero or fewer sectors, so missing gaps leave no empty extents, and it
    // moves lsn on so that every extent starts where the previous one ends.
    auto add = [&](int32_t count, int file, uint64_t offset, CueMode mode) {
        if (count <= 0) return;
        layout.extents.push_back({static_cast<int32_t>(lsn), count, file, offset, mode});
        lsn += count;
    };
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& t = sheet.tracks[i];
        if (t.file >= fileSizes.size()) {
            error = "no size for the file of track " + std::to_string(t.number);
            return std::nullopt;
        }
        const uint32_t bytes = cueSectorBytes(t.mode);
        const int32_t begin = t.index0 >= 0 ? t.index0 : t.index1;
        // The byte offset of the track's first stored sector: the tracks before it in
        // the same file each take their own sector size.
        size_t first = i;
        // Finds the first track that shares this file, where the byte offset counting starts.
        while (first > 0 && sheet.tracks[first - 1].file == t.file)
            --first;
        uint64_t offset = 0;
        int32_t at = 0;
        for (size_t k = first; k <= i; ++k) {
            const CueTrack& p = sheet.tracks[k];
            const int32_t pBegin = p.index0 >= 0 ? p.index0 : p.index1;
            if (k == first) {
                offset = static_cast<uint64_t>(pBegin) * cueSectorBytes(p.mode);
            } else {
                // Each stretch between two track beginnings is sized by the earlier track's mode:
                // a MODE1/2352 track at sector 0 followed by an AUDIO track beginning at 1000 puts
                // the second track at byte 1000 * 2352 = 2352000.
                offset += static_cast<uint64_t>(pBegin - at) * cueSectorBytes(sheet.tracks[k - 1].mode);
            }
            at = pBegin;
        }
        // Its end: the next track's beginning in the same file, or the file's end.
        int64_t stored;
        if (i + 1 < sheet.tracks.size() && sheet.tracks[i + 1].file == t.file) {
            const CueTrack& n = sheet.tracks[i + 1];
            // For a track that is not the last in its file, the count comes from the sector
            // positions alone, since each track keeps one mode.
            stored = (n.index0 >= 0 ? n.index0 : n.index1) - begin;
        } else {
            const uint64_t size = fileSizes[t.file];
            // A trailing partial sector is dropped by the division, and a file shorter than the
            // offset gives -1, which the next check rejects.
            stored = size < offset ? -1 : static_cast<int64_t>((size - offset) / bytes);
        }
        const int64_t beforeIndex1 = t.index1 - begin;
        // At least one stored sector must lie at or after INDEX 01: with INDEX 00 at 1000 and
        // INDEX 01 at 1150, beforeIndex1 is 150, so stored must be 151 or more.
        if (stored < beforeIndex1 + 1) {
            error = "the file of track " + std::to_string(t.number) + " is too short";
            return std::nullopt;
        }
        // Checked before any add, so lsn and every extent count still fit in int32_t when they are
        // cast.
        if (lsn + t.pregap + stored + t.postgap > kMaxSectors) {
            error = "the disc is too long";
            return std::nullopt;
        }
        add(t.pregap, -1, 0, t.mode);
        add(static_cast<int32_t>(beforeIndex1), static_cast<int>(t.file), offset, t.mode);
        // The table of contents places the track at its INDEX 01, after the pregap and the stored
        // INDEX 00 gap, which both stay readable before it.
        layout.toc.tracks.push_back({t.number, static_cast<int32_t>(lsn), t.mode == CueMode::Audio});
        add(static_cast<int32_t>(stored - beforeIndex1), static_cast<int>(t.file),
            offset + static_cast<uint64_t>(beforeIndex1) * bytes, t.mode);
        add(t.postgap, -1, 0, t.mode);
    }
    // The lead-out follows the last postgap, so the last track's sectors are all readable below
    // it.
    layout.toc.leadOut = static_cast<int32_t>(lsn);
    return layout;
}

} // namespace zelk::resource
