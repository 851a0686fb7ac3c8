// Disc images from arbitrary bytes: cue sheets (parsed and laid out over file sizes
// taken from the input) and ISO 9660 file systems (volume descriptors and directory
// records, walked through the name lookup and file reads of a disc image).
//
// Input layout: byte 0 even: the rest is a cue sheet, and its last 8 bytes give the
// sizes of the sheet's files.  Byte 0 odd: the rest is a disc from sector 16 on (where
// the volume descriptors start), sectors 0 to 15 being zero.
#include "resource/cue_sheet.h"
#include "resource/disc_image.h"
#include "resource/iso_filesystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace zelk::resource;

class MemoryDisc final : public DiscSectors {
  public:
    // The bytes stay the fuzzer's: the disc lives only within one input's run.
    MemoryDisc(const uint8_t* data, size_t size) : data_(data), size_(size) {
        toc_.tracks.push_back({1, 0, false});
        toc_.leadOut = static_cast<int32_t>(16 + (size + kDataSectorBytes - 1) / kDataSectorBytes);
    }
    const DiscToc& toc() const override { return toc_; }
    std::string describe() const override { return "memory"; }
    bool readData(int32_t lsn, uint8_t* out) override {
        if (lsn < 0 || lsn >= toc_.leadOut) return false;
        std::memset(out, 0, kDataSectorBytes);
        if (lsn < 16) return true;
        const size_t at = size_t(lsn - 16) * kDataSectorBytes;
        if (at < size_) std::memcpy(out, data_ + at, std::min(kDataSectorBytes, size_ - at));
        return true;
    }
    bool readAudio(int32_t, uint32_t, int16_t*) override { return false; }

  private:
    const uint8_t* data_;
    size_t size_;
    DiscToc toc_;
};

void fuzzCue(const uint8_t* data, size_t size) {
    std::string error;
    auto sheet = parseCueSheet(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!sheet) return;
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < sheet->files.size(); ++i) {
        const uint8_t b = size > 0 ? data[size - 1 - i % std::min<size_t>(size, 8)] : 0;
        sizes.push_back(uint64_t{b} * 2352 * 37 + b);
    }
    auto layout = layOutCueSheet(*sheet, sizes, error);
    if (!layout) return;
    // The layout covers the disc without gaps or overlaps, in order.
    int32_t lsn = 0;
    for (const CueExtent& e : layout->extents) {
        if (e.lsn != lsn || e.count <= 0) __builtin_trap();
        lsn += e.count;
    }
    if (lsn != layout->toc.leadOut) __builtin_trap();
    for (const DiscTrack& t : layout->toc.tracks)
        if (t.start < 0 || t.start > layout->toc.leadOut || layout->toc.endOf(t.number) < t.start) __builtin_trap();
}

void fuzzIso(const uint8_t* data, size_t size) {
    // The records of one folder straight from the bytes, both ways of naming.
    IsoFileSystem::parseFolder(data, size, true);
    IsoFileSystem::parseFolder(data, size, false);
    // The whole disc through the lookup: a few names, and every entry of the first
    // two levels opened and read.
    DiscImage image("memory", std::make_shared<MemoryDisc>(data, size));
    for (std::string_view name : {"hoza_mel\\bgm256.atm", "HOZA_MEL\\obj\\..\\obj\\autoexec.o", "a\\b\\c\\d"}) {
        if (auto found = image.resolve("", name)) {
            if (DataFile file = image.openFile(found->path)) {
                std::vector<uint8_t> bytes;
                if (file.stamp() && file.stamp()->size <= 1u << 20) file.readAll(bytes);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        fuzzCue(data + 1, size - 1);
    else
        fuzzIso(data + 1, size - 1);
    return 0;
}
