// Games whose data files are made to be slow or huge.
#include "hostile_game.h"
#include "resource/lz_pack.h"

using namespace zelk::test;
namespace fs = std::filesystem;

namespace {

void appendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

} // namespace

// The start-up script is the last of 100,000 archive entries whose names all point at
// one 1 MiB name: the run starts at once (each name is read no further than the
// wanted name is long) and ends normally.
TEST(HostileDataFiles, ArchiveOfHugeNamesStillServesItsEntries) {
    HostileGame g;
    auto code = assembleOrFail("push \"started\"\ntitle\nend\n");
    auto stored = zelk::resource::packEntry(code);
    std::string names(1 << 20, 'a');
    names += '\0';
    const auto wanted = static_cast<uint32_t>(names.size());
    names += std::string("autoexec.o") + '\0';
    appendU32(names, 0);
    std::string index;
    for (int i = 0; i < 100000; ++i)
        for (uint32_t field : {0u, 0u, 0u, 0u, 0u}) appendU32(index, field);
    for (uint32_t field : {wanted, 0u, static_cast<uint32_t>(stored.size()), 0u, static_cast<uint32_t>(code.size())})
        appendU32(index, field);
    appendU32(index, 0);
    HostileGame::write(g.game() / "obj.atm", index);
    HostileGame::write(g.game() / "obj.nme", names);
    HostileGame::write(g.game() / "obj.det", std::string(stored.begin(), stored.end()));
    RunLimits limits;
    limits.timeoutSeconds = 30;
    auto r = g.run({}, limits);
    expectEnded(r, 0);
    EXPECT_NE(r.err.find("title: started"), std::string::npos) << r.err;
}

// A 2 GiB picture (a sparse file) is refused before a byte of it is read: under a
// 1 GB address-space limit, reading it would have failed for memory instead.
TEST(HostileDataFiles, FilesBeyond2GiBAreRefusedUnread) {
    HostileGame g;
    g.script("autoexec", R"(
        push 8
        push 8
        push 32
        push 0
        frame
        push 0
        push 0
        push "huge"
        push 0
        push 0
        push 0
        bmpload
        end
)");
    {
        std::ofstream(g.game() / "huge.bmp");
        fs::resize_file(g.game() / "huge.bmp", uint64_t{1} << 31);
    }
    RunLimits limits;
    limits.addressSpaceBytes = uint64_t{1000} << 20;
    auto r = g.run({}, limits);
    expectEnded(r, 0);
    EXPECT_NE(r.err.find("[絵の読み込み] ファイル「huge」の読み込みに失敗しました"), std::string::npos) << r.err;
}

namespace {

// A 24-bit Windows bitmap of width x height, all grey.
std::string greyBitmap(uint32_t width, uint32_t height) {
    const uint32_t pitch = (width * 3 + 3) & ~3u;
    std::string out = "BM";
    for (uint32_t v : {54 + pitch * height, 0u, 54u, 40u, width, height}) appendU32(out, v);
    out += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i) appendU32(out, 0);
    return out + std::string(pitch * height, '\x80');
}

// An archive "pic" with the one entry "bomb.bmp" whose index claims `unpacked` bytes.
void writeArchive(const HostileGame& g, const std::string& stored, uint32_t unpacked) {
    std::string index;
    for (uint32_t field : {0u, 0u, static_cast<uint32_t>(stored.size()), 0u, unpacked}) appendU32(index, field);
    appendU32(index, 0);
    HostileGame::write(g.game() / "pic.atm", index);
    HostileGame::write(g.game() / "pic.nme", std::string("bomb.bmp") + '\0' + std::string(4, '\0'));
    HostileGame::write(g.game() / "pic.det", stored);
}

std::string packed(const std::string& data) {
    auto bytes = zelk::resource::packEntry(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Entries that claim far more than they hold, or that expand as far as the format goes:
// the claim never decides an allocation, and what does get unpacked counts against the
// budget.
TEST(HostileDataFiles, CompressionBombsStayWithinBounds) {
    struct Case {
        const char* name;
        std::string stored;
        uint32_t unpacked;
        std::vector<std::string> options;
        int exitCode;
        const char* said;
    };
    // 'B', 'M', then copies of 6 bytes from 1 byte back, 2 stored bytes each: 120 MiB.
    std::string expanding = "BM";
    for (int i = 0; i < (20 << 20); ++i) expanding += "\xFF\x03";
    const Case cases[] = {
        {"a small picture claiming 2 GiB", packed(greyBitmap(64, 48)), 0x7FFFFFFF, {}, 0, "title: frame 0 height 48"},
        {"a small picture claiming 4 GiB", packed(greyBitmap(64, 48)), 0xFFFFFFFF, {}, 0, "title: frame -1"},
        {"three times its size, beyond the budget", expanding, 2 + 6 * (20u << 20), {"--memory-budget=64"}, 3,
         "スクリプトのデータがメモリの上限(64MiB)を超えます"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", R"(
        var 1
        push -1
        push 0
        push 0
        push "pic\\bomb"
        push 0
        push 0
        push 2
        bmpload
        set
        var 2
        push -1
        set
        pushl shown
        var 1
        push 0
        lt
        nifgoto
        var 2
        var 1
        push 1
        framesize
        set
shown:  push "frame \v{1} height \v{2}"
        title
        end
)");
        writeArchive(g, c.stored, c.unpacked);
        RunLimits limits;
        limits.addressSpaceBytes = uint64_t{1000} << 20;
        auto r = g.run(c.options, limits);
        expectEnded(r, c.exitCode);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err.substr(0, 4000);
    }
}

// A million entries: the run starts, and a thousand lookups of the last entry and of
// a name that is not there take no longer than the test's time limit.
TEST(HostileDataFiles, MillionEntryArchive) {
    HostileGame g;
    auto code = assembleOrFail(R"(
        var 2
        push 0
        set
look:   var 1
        push "obj\\e999998.o"
        push -1
        fopen
        set
        var 3
        push "obj\\missing.o"
        push -1
        fopen
        set
        var 2
        inc
        pushl look
        var 2
        push 1000
        lt
        nifgoto
        push "found \v{1} \v{3}"
        title
        end
)");
    auto stored = zelk::resource::packEntry(code);
    std::string names, index;
    constexpr int kEntries = 1000000;
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = i + 1 == kEntries ? "autoexec.o" : "e" + std::to_string(i) + ".o";
        for (uint32_t field : {static_cast<uint32_t>(names.size()), 0u, static_cast<uint32_t>(stored.size()), 0u,
                               static_cast<uint32_t>(code.size())})
            appendU32(index, field);
        names += name + '\0';
    }
    appendU32(index, 0);
    appendU32(names, 0);
    HostileGame::write(g.game() / "obj.atm", index);
    HostileGame::write(g.game() / "obj.nme", names);
    HostileGame::write(g.game() / "obj.det", std::string(stored.begin(), stored.end()));
    RunLimits limits;
    limits.addressSpaceBytes = uint64_t{1000} << 20;
    limits.timeoutSeconds = 60;
    auto r = g.run({}, limits);
    expectEnded(r, 0);
    EXPECT_NE(r.err.find("title: found 1 0"), std::string::npos) << r.err.substr(0, 4000);
}

// Save files that claim far more than they hold: the save-data length (at most
// 2^24 - 1, the format has no room for more), a file beyond 2 GiB, a variable record
// claiming 2^31 - 1 elements.
TEST(HostileDataFiles, SaveFilesClaimingHugeSizes) {
    struct Case {
        const char* name;
        std::string source;
        void (*prepare)(const HostileGame&);
        std::vector<std::string> options;
        int exitCode;
        const char* said;
    };
    // Opens save\claim.dat in `mode` 20 times without closing it; the title shows the
    // last handle.
    auto openTwenty = [](int mode) {
        return R"(
        var 2
        push 0
        set
again:  var 1
        push "claim.dat"
        push )" + std::to_string(mode) + R"(
        fopen
        set
        var 2
        inc
        pushl again
        var 2
        push 20
        lt
        nifgoto
        push "handle \v{1}"
        title
        end
)";
    };
    const Case cases[] = {
        // Length 0xFFFFFF under the mask 0x00, then 256 empty lists: 16 MiB of zeros.
        {"save data claiming 16 MiB, opened 20 times", openTwenty(6),
         [](const HostileGame& g) {
             HostileGame::write(g.save() / "claim.dat", std::string("\xFF\xFF\xFF\x00", 4) + std::string(257, '\0'));
         },
         {"--memory-budget=128"}, 3, "スクリプトのデータがメモリの上限(128MiB)を超えます"},
        {"a 3 GiB save, plain", openTwenty(4),
         [](const HostileGame& g) {
             std::filesystem::create_directories(g.save());
             std::ofstream(g.save() / "claim.dat");
             fs::resize_file(g.save() / "claim.dat", uint64_t{3} << 30);
         },
         {}, 0, "title: handle -1"},
        {"a 3 GiB save, save data", openTwenty(6),
         [](const HostileGame& g) {
             std::filesystem::create_directories(g.save());
             std::ofstream(g.save() / "claim.dat");
             fs::resize_file(g.save() / "claim.dat", uint64_t{3} << 30);
         },
         {}, 0, "title: handle -1"},
        {"a record of 2^31 - 1 elements", R"(
        var 1
        push "claim.dat"
        push 4
        fopen
        set
        var 1
        var 2
        fload
        end
)",
         [](const HostileGame& g) {
             std::string record;
             appendU32(record, 0x7FFFFFFF);
             appendU32(record, 1);
             appendU32(record, 5);
             HostileGame::write(g.save() / "claim.dat", record);
         },
         {}, 0, "壊れたデータを読み込もうとしました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", c.source);
        c.prepare(g);
        RunLimits limits;
        limits.addressSpaceBytes = uint64_t{1000} << 20;
        auto r = g.run(c.options, limits);
        expectEnded(r, c.exitCode);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err.substr(0, 4000);
    }
}
