// zelk-tool save: decoding and encoding save-data files, and the readable dump of the
// variable records in a save.
#include "files/save_data.h"
#include "files_fixture.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

GameFolder::Result tool(const std::string& arguments) {
    return runCommand(shellQuote(zelkTool()) + " save " + arguments);
}

void writeBytes(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SaveTool, DecodeAndEncodeAreInverse) {
    TempFolder dir;
    const Bytes plain = {0x41, 0x42, 0x41, 0, 0xFF, 0x5C};
    writeBytes(dir / "plain.bin", plain);
    const std::string p = shellQuote(dir.path().string());
    EXPECT_EQ(tool("encode " + p + "/plain.bin -o " + p + "/game.sav").exitCode, 0);
    EXPECT_EQ(readBytes(dir / "game.sav"), files::encodeSaveData(plain));
    EXPECT_EQ(tool("decode " + p + "/game.sav -o " + p + "/back.bin").exitCode, 0);
    EXPECT_EQ(readBytes(dir / "back.bin"), plain);
    auto toStdout = tool("decode " + p + "/game.sav");
    EXPECT_EQ(toStdout.out, std::string(plain.begin(), plain.end()));

    auto garbled = tool("decode " + p + "/plain.bin");
    EXPECT_EQ(garbled.exitCode, 1);
    EXPECT_NE(garbled.err.find("the data is garbled"), std::string::npos) << garbled.err;
    EXPECT_EQ(tool("frobnicate " + p + "/plain.bin").exitCode, 2);
}

TEST(SaveTool, DumpShowsEveryRecord) {
    TempFolder dir;
    float half = 0.5f;
    int32_t halfBits;
    std::memcpy(&halfBits, &half, 4);
    // A scalar 7; a two-element array of a string and no value; a 2 x 1 array of a real
    // and a label; then two bytes of a broken record.  The string is ソ (whose second
    // byte is 0x5C), a backslash, a line feed and a NUL.
    const std::string text = cp932("ソ\\\n") + std::string(1, '\0');
    const Bytes records = le32s({0, 1, 7, 2, 3, static_cast<int32_t>(text.size())}) +
                          Bytes(text.begin(), text.end()) + le32s({-1, -2, 1, 2, halfBits, 6, 40});
    writeBytes(dir / "records.sav", files::encodeSaveData(records));
    writeBytes(dir / "broken.bin", records + Bytes{9, 9});

    auto dump = tool("dump " + shellQuote((dir / "records.sav").string()));
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out, "save-data file, " + std::to_string(records.size()) +
                            " bytes of data\n"
                            "record 1 at byte 0: scalar\n"
                            "  int 7\n"
                            "record 2 at byte 12: array of 2\n"
                            "  [0] string, 5 bytes: \"ソ\\\\\\n\\0\"\n"
                            "  [1] no value\n"
                            "record 3 at byte 33: two-dimensional array, 2 x 1\n"
                            "  [0,0] real 0.5\n"
                            "  [1,0] label 40\n");

    auto broken = tool("dump " + shellQuote((dir / "broken.bin").string()));
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.out.find("plain file"), std::string::npos) << broken.out;
    EXPECT_NE(broken.err.find("the record at byte 57 is broken (2 bytes left from there)"), std::string::npos)
        << broken.err;
}

} // namespace
} // namespace zelk::test
