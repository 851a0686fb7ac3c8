#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The compressed stream of archive entries, read byte by byte:
//   b (b != FF)   literal b
//   FF FF         literal FF
//   FF c (c < FF) copy (c & 3) + 3 bytes, one at a time, from (c >> 2) + 1 bytes back
// A distance shorter than the length repeats the last bytes.
namespace zelk::resource {

// Unpacks `stored` into `out`, whose size is the entry's unpacked size.  Returns the
// number of bytes produced (fewer than out.size() when the stream ends early), or -1
// when the stream is malformed: it would write past the end of `out`, copy from before
// the start of the output, or it ends inside a two-byte code.  Bytes of `out` past the
// returned count may have been overwritten and hold nothing meaningful.
int64_t unpackEntryInto(std::span<const uint8_t> stored, std::span<uint8_t> out);

// Unpacks an entry into `out`, resized to the bytes produced (empty on failure).
// Same result as unpackEntryInto with a buffer of `unpackedSize` bytes; the buffer is
// never made larger than the stream can fill (three output bytes per stored byte), so a
// corrupt size in an index cannot ask for gigabytes.
int64_t unpackEntry(std::span<const uint8_t> stored, uint32_t unpackedSize,
                    std::vector<uint8_t>& out);

// The most bytes a stream of `storedSize` bytes can unpack to: a two-byte code yields
// at most six bytes.
constexpr uint64_t maxUnpackedSize(uint64_t storedSize) {
    return storedSize * 3;
}

} // namespace zelk::resource
