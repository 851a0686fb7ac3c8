#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelk::test {

// An ISO 9660 image of the folder `tree` made with genisoimage (-J adds Joliet
// names); empty when genisoimage is missing or fails.
std::vector<uint8_t> makeIsoImage(const std::filesystem::path& tree, bool joliet = true);

// The 2048-byte sectors of an ISO image as raw MODE1/2352 sectors (sync pattern,
// header with the sector's address, the user data, error-correction bytes left zero),
// the first at logical sector `firstLsn`.
std::vector<uint8_t> rawMode1Sectors(const std::vector<uint8_t>& iso, int32_t firstLsn = 0);

// Interleaved 16-bit stereo frames as audio sectors (little-endian, the last sector
// padded with silence).
std::vector<uint8_t> audioSectors(const std::vector<int16_t>& frames);

} // namespace zelk::test
