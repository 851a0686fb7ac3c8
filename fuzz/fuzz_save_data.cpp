// Save-data files from arbitrary bytes: the decoder must refuse or decode any input
// without reading past it; whatever it decodes must encode back to a file that
// decodes to the same data; and the one-pass encoder must equal the definition.
#include "files/save_data.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelk::files;
    const std::span<const uint8_t> input(data, size);

    // The declared length costs an allocation of that size (up to 16 MiB); large
    // ones are skipped to keep the target fast, their lists are checked the same way.
    if (size >= 4) {
        const uint8_t k = data[3];
        const uint32_t length = uint32_t(data[0] ^ k) | uint32_t(data[1] ^ k) << 8 | uint32_t(data[2] ^ k) << 16;
        if (length > (1u << 14)) return 0;
    }
    std::vector<uint8_t> decoded;
    if (decodeSaveData(input, decoded) == DecodeStatus::Ok) {
        std::vector<uint8_t> again;
        if (decodeSaveData(encodeSaveData(decoded), again) != DecodeStatus::Ok || again != decoded) std::abort();
    } else if (!decoded.empty()) {
        std::abort();
    }

    // The input as data to encode; the definition scans it once per byte value, so it
    // is compared on a short prefix.
    const std::span<const uint8_t> plain = input.first(std::min<size_t>(size, 1024));
    const std::vector<uint8_t> encoded = encodeSaveData(plain);
    const std::span<const uint8_t> prefix = plain.first(std::min<size_t>(plain.size(), 24));
    if (encodeSaveData(prefix) != encodeSaveDataByDefinition(prefix)) std::abort();
    std::vector<uint8_t> back;
    const DecodeStatus status = decodeSaveData(encoded, back);
    if (plain.empty() ? status != DecodeStatus::Unreadable
                      : status != DecodeStatus::Ok || !std::equal(back.begin(), back.end(), plain.begin(), plain.end()))
        std::abort();
    return 0;
}
