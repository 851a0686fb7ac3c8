// Resource archives from arbitrary bytes: the index, the name table and the entry
// streams, first through the parsing functions directly, then as files through the
// whole lookup (loose names, archive split, retries, data reads, unpacking).
//
// Input layout: byte 0 picks how the rest is cut: the first part is the index, the
// second the name table, the third the data file, and the last 32 bytes (or fewer)
// a name to look up after the archive base "a\".
#include "resource/archive_format.h"
#include "resource/cp932_names.h"
#include "resource/data_files.h"
#include "resource/lz_pack.h"
#include "resource/unpack.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The folder the archive files are written to, removed when the fuzzer exits.  In
// memory (/dev/shm) where there is one: three files are written for every input, and
// on a disk file system truncating and closing them costs more than the lookup.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "zelk-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The stream's definition read literally, one byte at a time, with every bound
// checked: the unpacker's word-at-a-time paths must agree with it on any input.
int64_t referenceUnpack(std::span<const uint8_t> in, size_t size, std::vector<uint8_t>& out) {
    out.assign(size, 0);
    size_t i = 0, o = 0;
    while (i < in.size()) {
        if (in[i] != 0xFF || (i + 1 < in.size() && in[i + 1] == 0xFF)) {
            if (o >= size) return -1;
            out[o++] = in[i];
            i += in[i] == 0xFF ? 2 : 1;
            continue;
        }
        if (i + 1 >= in.size()) return -1;
        const uint8_t c = in[i + 1];
        i += 2;
        const size_t length = (c & 3) + 3, distance = (c >> 2) + 1;
        if (distance > o || o + length > size) return -1;
        for (size_t k = 0; k < length; ++k, ++o) out[o] = out[o - distance];
    }
    out.resize(o);
    return static_cast<int64_t>(o);
}

void checkStream(std::span<const uint8_t> stream, uint32_t size) {
    std::vector<uint8_t> out, expected;
    int64_t n = zelk::resource::unpackEntry(stream, size, out);
    const size_t room = std::min<uint64_t>(size, zelk::resource::maxUnpackedSize(stream.size()));
    if (n != referenceUnpack(stream, room, expected)) std::abort();
    if (n >= 0 && out != expected) std::abort();
}

} // namespace

// Archives and entries larger than this reach no code that smaller ones miss; the
// whole-input checks below cost time in proportion to the size.
constexpr size_t kMaxInput = 16 * 1024;
// The packer tries every distance of its window for each byte: its round trip takes a
// prefix: twice its window, long enough for every kind of match and escape.
constexpr size_t kMaxPacked = 128;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMaxInput) return 0;
    std::span<const uint8_t> in(data + 1, size - 1);
    const size_t nameLength = std::min<size_t>(32, in.size());
    std::span<const uint8_t> name = in.last(nameLength);
    std::span<const uint8_t> body = in.first(in.size() - nameLength);
    const size_t cut1 = body.size() * (data[0] & 0x0F) / 16;
    const size_t cut2 = cut1 + (body.size() - cut1) * (data[0] >> 4) / 16;
    std::span<const uint8_t> index = body.subspan(0, cut1);
    std::span<const uint8_t> names = body.subspan(cut1, cut2 - cut1);
    std::span<const uint8_t> stored = body.subspan(cut2);
    const std::string entryName(reinterpret_cast<const char*>(name.data()), name.size());

    // The formats on their own.
    zelk::resource::ArchiveTables tables;
    tables.entries = zelk::resource::parseArchiveIndex(index);
    tables.names.assign(names.begin(), names.end());
    auto linear = tables.findEntry(entryName);
    zelk::resource::ArchiveNameIndex hashed(tables);
    if (linear != hashed.findEntry(entryName)) std::abort();
    for (const auto& e : tables.entries)
        (void)zelk::resource::archiveEntryName(tables.names, e.nameOffset);
    checkStream(stored, static_cast<uint32_t>(stored.size() * 2));
    checkStream(in, 0xFFFFFFFFu);
    (void)zelk::resource::splitPathComponents(entryName);

    // Packing round trip of the input's first bytes.
    const std::span<const uint8_t> plain = in.first(std::min(in.size(), kMaxPacked));
    std::vector<uint8_t> packed = zelk::resource::packEntry(plain);
    std::vector<uint8_t> back;
    if (zelk::resource::unpackEntry(packed, static_cast<uint32_t>(plain.size()), back) !=
            static_cast<int64_t>(plain.size()) ||
        !std::equal(back.begin(), back.end(), plain.begin(), plain.end()))
        std::abort();

    // The whole lookup over the same bytes as archive files.
    static const ScratchFolder scratch;
    const fs::path& folder = scratch.path();
    writeFile(folder / "a.atm", index);
    writeFile(folder / "a.nme", names);
    writeFile(folder / "a.det", stored);
    zelk::resource::DataFiles files;
    files.setBaseFolder(folder);
    files.setDiscSearchRoots({});
    files.setLog([](std::string_view, std::string_view) {});
    std::vector<uint8_t> out;
    int64_t n = files.loadResourceFile("a\\" + entryName, out);
    if (n >= 0 && static_cast<size_t>(n) != out.size()) std::abort();
    (void)files.resourceExists(entryName);
    (void)files.loadResourceFile(entryName, out);
    return 0;
}
