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
