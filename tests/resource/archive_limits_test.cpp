// Archives and loose files made to be slow or huge: name lookups read no more of a name
// than the wanted name needs, and sizes beyond 2^31 - 1 bytes are refused unread.
#include "resource/archive_format.h"
#include "resource/data_files.h"
#include "resource/lz_pack.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace zelk::resource;
using zelk::test::TempFolder;

namespace {

using Bytes = std::vector<uint8_t>;

void appendU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint32_t kEntries = 100000;
constexpr size_t kNameTableBytes = 1 << 20;
const Bytes kContents = {'h', 'e', 'l', 'l', 'o'};

// An archive "a" of kEntries entries and a name table of about 1 MiB, with the entry
// "wanted.o" last.  Hostile: every other entry names the same 1 MiB name (or, with
// spread, each a different suffix of it).  Normal: each entry its own short name.
enum class Names { Normal, OneHugeName, SuffixesOfAHugeName };

void writeArchive(const TempFolder& dir, Names kind) {
    Bytes names, index;
    std::vector<uint32_t> offsets;
    if (kind == Names::Normal) {
        for (uint32_t i = 0; i < kEntries; ++i) {
            offsets.push_back(static_cast<uint32_t>(names.size()));
            std::string n = "e" + std::to_string(1000000 + i) + ".x";
            names.insert(names.end(), n.begin(), n.end());
            names.push_back(0);
        }
        names.resize(kNameTableBytes, 0);
    } else {
        names.assign(kNameTableBytes - 1, 'w');  // "wwww...": every wanted name's prefix
        names.push_back(0);
        for (uint32_t i = 0; i < kEntries; ++i)
            offsets.push_back(kind == Names::OneHugeName ? 0 : i);
    }
    const uint32_t wantedOffset = static_cast<uint32_t>(names.size());
    for (char c : std::string("wanted.o")) names.push_back(static_cast<uint8_t>(c));
    names.push_back(0);
    appendU32(names, 0);  // trailer

    const Bytes stored = packEntry(kContents);
    for (uint32_t off : offsets)
        for (uint32_t field : {off, 0u, 0u, 0u, 0u}) appendU32(index, field);
    for (uint32_t field : {wantedOffset, 0u, static_cast<uint32_t>(stored.size()), 0u,
                           static_cast<uint32_t>(kContents.size())})
        appendU32(index, field);
    appendU32(index, 0);  // trailer
    dir.write("a.atm", index);
    dir.write("a.nme", names);
    dir.write("a.det", stored);
}

// Seconds of the fastest of a few runs of `work`.
template <typename Work>
double fastest(Work work) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Time of lookups in the archive, with the tables kept between lookups (the hash index
// built on the first) or read again for every lookup (the linear scan).
double lookupSeconds(Names kind, bool cache) {
    TempFolder dir;
    writeArchive(dir, kind);
    return fastest([&] {
        DataFiles files;
        files.setBaseFolder(dir.path());
        files.setArchiveCacheEnabled(cache);
        Bytes out;
        for (const char* name : {"a\\wanted.o", "a\\missing.o", "a\\wwwwwwwwwwwwwwwwwwww"}) {
            int64_t n = files.loadResourceFile(name, out);
            if (std::string_view(name) == "a\\wanted.o") {
                EXPECT_EQ(n, 5);
                EXPECT_EQ(out, kContents);
            } else {
                EXPECT_EQ(n, -1) << name;
            }
        }
    });
}

} // namespace

// Before, every entry's whole name was read (and, for the hash index, copied and
// folded): a lookup in the hostile archives took seconds, thousands of times as long
// as in the normal one.  The margin is wide so that a busy machine cannot fail it: the
// fault it guards against costs seconds.
TEST(ArchiveLimits, HugeNamesDoNotSlowLookupsDown) {
    for (bool cache : {false, true}) {
        const double normal = lookupSeconds(Names::Normal, cache);
        for (Names kind : {Names::OneHugeName, Names::SuffixesOfAHugeName}) {
            const double hostile = lookupSeconds(kind, cache);
            EXPECT_LT(hostile, 10 * normal + 0.05)
                << "cache " << cache << ", kind " << static_cast<int>(kind) << ": " << hostile
                << " s against " << normal << " s";
        }
    }
}

TEST(ArchiveLimits, NamesLongerThanAPathBufferNeverMatch) {
    for (bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "kept tables" : "tables read per lookup");
        TempFolder dir;
        const std::string fits(kMaxArchiveNameLength, 'n');
        const std::string tooLong(kMaxArchiveNameLength + 1, 'n');
        Bytes names, index;
        for (const auto* n : {&fits, &tooLong}) {
            for (uint32_t field : {static_cast<uint32_t>(names.size()), 0u, 1u, 0u, 1u}) appendU32(index, field);
            names.insert(names.end(), n->begin(), n->end());
            names.push_back(0);
        }
        appendU32(names, 0);
        appendU32(index, 0);
        dir.write("a.atm", index);
        dir.write("a.nme", names);
        dir.write("a.det", Bytes{'x'});
        DataFiles files;
        files.setBaseFolder(dir.path());
        files.setArchiveCacheEnabled(cache);
        Bytes out;
        EXPECT_EQ(files.loadResourceFile("a\\" + fits, out), 1);
        EXPECT_EQ(files.loadResourceFile("a\\" + tooLong, out), -1);
        EXPECT_EQ(files.resourceExists("a\\" + tooLong), 0);
    }
}

// Nothing of a file or entry beyond kMaxDataFileBytes is read (a sparse 2 GiB file
// costs no disk space; reading it would take seconds and 2 GiB of memory), and the
// memory guard sees every buffer's size first.
TEST(ArchiveLimits, OversizedFilesAndEntriesAreRefusedUnread) {
    TempFolder dir;
    {
        std::ofstream(dir / "big.bin");
        std::filesystem::resize_file(dir / "big.bin", kMaxDataFileBytes + 1);
        std::ofstream(dir / "largest.bin");
        std::filesystem::resize_file(dir / "largest.bin", 1 << 20);
    }
    // Entries claiming more than 2^31 - 1 bytes, stored or unpacked.
    Bytes names = {'u', 0, 's', 0, 0, 0, 0, 0}, index;
    for (uint32_t field : {0u, 0u, 1u, 0u, 0x80000000u}) appendU32(index, field);
    for (uint32_t field : {2u, 0u, 0x80000000u, 0u, 1u}) appendU32(index, field);
    appendU32(index, 0);
    dir.write("a.atm", index);
    dir.write("a.nme", names);
    dir.write("a.det", Bytes{'x'});

    DataFiles files;
    files.setBaseFolder(dir.path());
    std::vector<uint64_t> asked;
    uint64_t allowUpTo = UINT64_MAX;
    files.setMemoryGuard([&](uint64_t bytes) {
        asked.push_back(bytes);
        return bytes <= allowUpTo;
    });
    Bytes out;
    EXPECT_EQ(files.loadResourceFile("big.bin", out), -1);
    EXPECT_EQ(files.loadResourceFile("a\\u", out), -1);
    EXPECT_EQ(files.loadResourceFile("a\\s", out), -1);
    EXPECT_TRUE(out.empty());
    for (uint64_t n : asked) EXPECT_LE(n, kMaxDataFileBytes);

    allowUpTo = 1000;
    EXPECT_EQ(files.loadResourceFile("largest.bin", out), DataFiles::kRefusedForMemory);
    EXPECT_EQ(files.refusal().bytes, uint64_t{1} << 20);
    EXPECT_FALSE(files.refusal().byMachine);
    allowUpTo = UINT64_MAX;
    EXPECT_EQ(files.loadResourceFile("largest.bin", out), 1 << 20);
}
