#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The encoder of the archive entry stream (see unpack.h for the format).
namespace zelk::resource {

// Compresses `data` greedily: at each position the longest earlier match within the
// last 64 bytes (3 to 6 bytes long; the nearest on ties) becomes a two-byte
// back-reference, anything else a literal, with 0xFF bytes written doubled.
// Unpacking the result gives `data` back exactly.
std::vector<uint8_t> packEntry(std::span<const uint8_t> data);

// The stream that stores `data` without compression: every 0xFF byte doubled.
std::vector<uint8_t> storeEntry(std::span<const uint8_t> data);

} // namespace zelk::resource
