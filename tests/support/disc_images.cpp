/*
 * Builds disc images for tests from a folder or from samples. makeIsoImage runs the external
 * genisoimage tool and reads back its output. rawMode1Sectors then wraps each 2048-byte ISO sector
 * in a 2352-byte raw sector, and audioSectors packs samples into whole 2352-byte sectors.
 */
#include "support/disc_images.h"

#include "support/game_folder.h"

#include <fstream>
#include <iterator>

namespace zelk::test {

std::vector<uint8_t> makeIsoImage(const std::filesystem::path& tree, bool joliet) {
    // The image is written next to the folder as "<tree>.iso", read back whole and then deleted; a
    // nonzero exit status gives an empty vector instead.
    const std::filesystem::path out = tree.string() + ".iso";
    const std::string command = std::string("genisoimage -quiet -input-charset utf-8 ") +
                                (joliet ? "-J " : "") + "-o " + shellQuote(out.string()) + " " +
                                shellQuote(tree.string()) + " 2>&1";
    if (runCommand(command).exitCode != 0) return {};
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return bytes;
}

std::vector<uint8_t> rawMode1Sectors(const std::vector<uint8_t>& iso, int32_t firstLsn) {
    std::vector<uint8_t> out;
    auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
    for (size_t at = 0; at < iso.size(); at += 2048) {
        // Addresses count from the 150-sector lead-in at 75 sectors per second, written as BCD
        // minute, second and frame: LSN 0 gives 150, which is 00:02:00.
        const int32_t lba = firstLsn + static_cast<int32_t>(at / 2048) + 150;
        uint8_t sector[2352] = {};
        // Bytes 1 to 10 are 0xFF while bytes 0 and 11 stay zero, forming the sync pattern; byte 15
        // is the mode.
        for (int i = 1; i <= 10; ++i)
            sector[i] = 0xFF;
        sector[12] = bcd(lba / (60 * 75));
        sector[13] = bcd(lba / 75 % 60);
        sector[14] = bcd(lba % 75);
        sector[15] = 1;
        for (size_t i = 0; i < 2048 && at + i < iso.size(); ++i)
            sector[16 + i] = iso[at + i];
        out.insert(out.end(), sector, sector + sizeof sector);
    }
    return out;
}

std::vector<uint8_t> audioSectors(const std::vector<int16_t>& frames) {
    std::vector<uint8_t> out;
    for (int16_t s : frames) {
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    // Rounds up to whole sectors: three samples give 6 bytes, padded with zeros to 2352.
    out.resize((out.size() + 2351) / 2352 * 2352, 0);
    return out;
}

} // namespace zelk::test
