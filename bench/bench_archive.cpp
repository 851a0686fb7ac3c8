// Resource archives: unpacking throughput of the entry stream on mixed real data
// (pictures as 24-bit bitmap rows, text, machine code) beside memcpy of the same bytes,
// and the lookup of one name in an archive of 10,000 entries, reading the index and
// name table for every lookup (cold) or keeping them between lookups (cached).
#include "resource/archive_writer.h"
#include "resource/data_files.h"
#include "resource/lz_pack.h"
#include "resource/unpack.h"

#include <benchmark/benchmark.h>

#ifdef ZELK_HAVE_PNG
#include <png.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes readFile(const fs::path& path, size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    Bytes data{std::istreambuf_iterator<char>(in), {}};
    if (data.size() > limit) data.resize(limit);
    return data;
}

#ifdef ZELK_HAVE_PNG
// A PNG as the pixel rows of a 24-bit bitmap: bottom-up, BGR, rows padded to 4 bytes.
Bytes pngAsBitmapRows(const fs::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGR;
    const png_int_32 stride = static_cast<png_int_32>((image.width * 3 + 3) & ~3u);
    Bytes rows(static_cast<size_t>(stride) * image.height);
    // Transparent parts on a white background; a negative stride stores the rows
    // bottom-up from the start of the buffer.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, rows.data(), -stride, nullptr)) return {};
    return rows;
}
#endif

// A few MB of data of the kinds a game's archives hold, each item one entry.
const std::vector<Bytes>& corpus() {
    static const std::vector<Bytes> items = [] {
        std::vector<Bytes> out;
#ifdef ZELK_HAVE_PNG
        for (const char* png : {"/usr/share/icons/Adwaita/512x512/devices/computer.png",
                                "/usr/share/icons/Adwaita/512x512/devices/camera-web.png",
                                "/usr/share/icons/Adwaita/512x512/devices/drive-harddisk.png",
                                "/usr/share/doc/valgrind/html/images/kcachegrind_xtree.png"}) {
            Bytes rows = pngAsBitmapRows(png);
            if (!rows.empty()) out.push_back(std::move(rows));
        }
#endif
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses", ec))
            if (entry.is_regular_file()) out.push_back(readFile(entry.path()));
        out.push_back(readFile("/proc/self/exe", 1536 * 1024));
        return out;
    }();
    return items;
}

struct PackedCorpus {
    std::vector<Bytes> streams;
    size_t unpackedBytes = 0;
    size_t storedBytes = 0;
    size_t largest = 0;
};

const PackedCorpus& packedCorpus() {
    static const PackedCorpus packed = [] {
        PackedCorpus p;
        for (const Bytes& item : corpus()) {
            p.streams.push_back(zelk::resource::packEntry(item));
            p.unpackedBytes += item.size();
            p.storedBytes += p.streams.back().size();
            p.largest = std::max(p.largest, item.size());
        }
        return p;
    }();
    return packed;
}

void BM_UnpackEntry(benchmark::State& state) {
    const PackedCorpus& packed = packedCorpus();
    const auto& items = corpus();
    Bytes out(packed.largest);
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i) {
            int64_t n = zelk::resource::unpackEntryInto(packed.streams[i],
                                                        std::span(out.data(), items[i].size()));
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packed.unpackedBytes));
    state.counters["stored%"] = 100.0 * double(packed.storedBytes) / double(packed.unpackedBytes);
    state.counters["MB"] = double(packed.unpackedBytes) / 1e6;
}
BENCHMARK(BM_UnpackEntry);

// The reference: copying the same amount of bytes, item by item.
void BM_MemcpySameSize(benchmark::State& state) {
    const auto& items = corpus();
    Bytes out(packedCorpus().largest);
    for (auto _ : state) {
        for (const Bytes& item : items) {
            std::memcpy(out.data(), item.data(), item.size());
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * packedCorpus().unpackedBytes));
}
BENCHMARK(BM_MemcpySameSize);

void BM_PackEntry(benchmark::State& state) {
    const auto& items = corpus();
    for (auto _ : state)
        for (const Bytes& item : items)
            benchmark::DoNotOptimize(zelk::resource::packEntry(item));
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * packedCorpus().unpackedBytes));
}
BENCHMARK(BM_PackEntry)->Unit(benchmark::kMillisecond);

// An archive "ev" of 10,000 small pictures in a folder of its own, written once and
// dated an hour back (as an installed game's files are).
constexpr int kArchiveEntries = 10000;

struct LookupArchive {
    fs::path folder;
    LookupArchive() {
        std::string pattern = (fs::temp_directory_path() / "zelk-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        zelk::resource::ArchiveWriter writer;
        Bytes picture(2048);
        for (int i = 0; i < kArchiveEntries; ++i) {
            for (size_t k = 0; k < picture.size(); ++k)
                picture[k] = static_cast<uint8_t>((k * (i + 1)) >> 6);
            writer.add("event\\ev" + std::to_string(100000 + i) + ".bmp", picture);
        }
        std::string error;
        if (!writer.writeFiles(folder / "ev", &error)) std::abort();
        auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const char* suffix : {".atm", ".nme", ".det"})
            fs::last_write_time(folder / ("ev" + std::string(suffix)), past);
        fs::last_write_time(folder, past);
    }
    ~LookupArchive() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const LookupArchive& lookupArchive() {
    static const LookupArchive archive;
    return archive;
}

void archiveLookup(benchmark::State& state, bool cached) {
    zelk::resource::DataFiles files;
    files.setBaseFolder(lookupArchive().folder);
    files.setArchiveCacheEnabled(cached);
    std::vector<std::string> names;
    for (int i = 0; i < kArchiveEntries; i += 97)
        names.push_back("ev\\EVENT\\ev" + std::to_string(100000 + i) + ".bmp");
    Bytes out;
    size_t next = 0;
    for (auto _ : state) {
        int64_t n = files.loadResourceFile(names[next], out);
        if (n != 2048) state.SkipWithError("lookup failed");
        next = (next + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_ArchiveLookupCold(benchmark::State& state) {
    archiveLookup(state, false);
}
void BM_ArchiveLookupCached(benchmark::State& state) {
    archiveLookup(state, true);
}
BENCHMARK(BM_ArchiveLookupCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveLookupCached)->Unit(benchmark::kMicrosecond);

} // namespace

// Lookups in an archive of 100,000 entries whose names all point at one 1 MiB name,
// beside the reference: the same number of entries, each with its own short name in a
// name table of the same size.  The index and name table are read for every lookup.
constexpr uint32_t kNameEntries = 100000;
constexpr size_t kNameTableBytes = 1 << 20;

struct NameArchive {
    fs::path folder;
    explicit NameArchive(bool hugeNames) {
        std::string pattern = (fs::temp_directory_path() / "zelk-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        auto appendU32 = [](Bytes& out, uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        Bytes names, index;
        std::vector<uint32_t> offsets;
        if (hugeNames) {
            names.assign(kNameTableBytes - 1, 'w');
            names.push_back(0);
            offsets.assign(kNameEntries, 0);
        } else {
            for (uint32_t i = 0; i < kNameEntries; ++i) {
                offsets.push_back(static_cast<uint32_t>(names.size()));
                std::string n = "e" + std::to_string(1000000 + i) + ".x";
                names.insert(names.end(), n.begin(), n.end());
                names.push_back(0);
            }
            names.resize(kNameTableBytes, 0);
        }
        const auto wanted = static_cast<uint32_t>(names.size());
        for (char c : std::string("wanted.o")) names.push_back(static_cast<uint8_t>(c));
        names.push_back(0);
        appendU32(names, 0);
        const Bytes contents = {'h', 'e', 'l', 'l', 'o'};
        const Bytes stored = zelk::resource::packEntry(contents);
        for (uint32_t off : offsets)
            for (uint32_t field : {off, 0u, 0u, 0u, 0u}) appendU32(index, field);
        for (uint32_t field : {wanted, 0u, static_cast<uint32_t>(stored.size()), 0u, 5u}) appendU32(index, field);
        appendU32(index, 0);
        auto write = [&](const char* name, const Bytes& bytes) {
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
        write("a.atm", index);
        write("a.nme", names);
        write("a.det", stored);
    }
    ~NameArchive() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void nameLookup(benchmark::State& state, bool hugeNames) {
    static const NameArchive normal(false), huge(true);
    zelk::resource::DataFiles files;
    files.setBaseFolder((hugeNames ? huge : normal).folder);
    files.setArchiveCacheEnabled(false);
    Bytes out;
    for (auto _ : state)
        if (files.loadResourceFile("a\\wanted.o", out) != 5) state.SkipWithError("lookup failed");
}
void BM_ArchiveLookupShortNames(benchmark::State& state) {
    nameLookup(state, false);
}
void BM_ArchiveLookupOneHugeName(benchmark::State& state) {
    nameLookup(state, true);
}
BENCHMARK(BM_ArchiveLookupShortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveLookupOneHugeName)->Unit(benchmark::kMillisecond);
