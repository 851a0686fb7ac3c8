#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace zelk::files {

// The save-data encoding of a byte string of length L (all numbers little-endian):
//   L as 4 bytes, then for each byte value 0, 1, ..., 255 the list of positions where
//   the data holds that value, then one extra 0 byte.
// A list gives its positions in increasing order as differences from the previous
// one, starting from -1; a difference d is stored as bytes 0xFF (worth 254 each) while
// d >= 255, then one byte d (1 to 254); a 0 byte ends the list.  Every byte of the file
// is XORed with k, the low byte of L.  Since the top byte of L is then stored as k
// itself while L < 2^24, a reader takes the mask from offset 3.

// Data of 2^24 bytes or more cannot be read back (the reader's mask would differ from
// the writer's), so writers refuse it.
inline constexpr size_t kMaxSaveDataBytes = (size_t{1} << 24) - 1;

// Encodes with one pass over the data that collects the 256 position lists (as links
// from each position to the next one of the same value) and sizes the output exactly.
std::vector<uint8_t> encodeSaveData(std::span<const uint8_t> data);

// The encoding as defined, one scan of the data per byte value: the readable
// statement of the format, which encodeSaveData must match byte for byte.
std::vector<uint8_t> encodeSaveDataByDefinition(std::span<const uint8_t> data);

enum class DecodeStatus {
    Ok,
    Unreadable,  // shorter than the length field, or a length of 0
    Corrupt,     // a position at or past the length, or the lists end before list 255
};

// Decodes a save-data file.  Positions that no list names stay zero.  `data` is
// emptied unless the result is Ok.
DecodeStatus decodeSaveData(std::span<const uint8_t> file, std::vector<uint8_t>& data);

} // namespace zelk::files
