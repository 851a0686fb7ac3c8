/*
 * Checks how DataFiles resolves game-relative names on the host. A cp932 name with '\' or '/'
 * separators is matched under the base folder in any ASCII case, against host names stored as raw
 * cp932 or as UTF-8, while names that climb out, absolute paths and drive paths fail. Case twins
 * resolve to the byte-wise lowest name and are logged, files added after a failed lookup are still
 * found, folders exist but do not open, and paths built at runtime open as given.
 */
#include "resource/data_files.h"
#include "temp_folder.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace zelk::resource;
using zelk::platform::cp932ToUtf8;
using zelk::platform::utf8ToCp932;
using zelk::test::TempFolder;

namespace {

class HostNames : public ::testing::Test {
  protected:
    // The log callback turns both parts to UTF-8 and joins them with '|' so tests can search one
    // string.
    void SetUp() override {
        base = game.mkdir("game");
        files.setBaseFolder(base);
        files.setLog([this](std::string_view heading, std::string_view text) {
            log.push_back(cp932ToUtf8(heading) + "|" + cp932ToUtf8(text));
        });
    }

    std::string load(std::string_view name) {
        std::vector<uint8_t> out;
        // Failure becomes the string -1, which no test file holds, so each expected result fits
        // one string.
        if (files.loadResourceFile(name, out) < 0) return "-1";
        return std::string(out.begin(), out.end());
    }

    TempFolder game;
    std::filesystem::path base;
    DataFiles files;
    std::vector<std::string> log;
};

TEST_F(HostNames, FindsFilesInAnyCaseAndEitherEncoding) {
    // Both trail bytes are 0x5C, the byte of '\', so these names check that a trail byte is not
    // taken as a separator.
    const std::string hyo = utf8ToCp932("表"), so = utf8ToCp932("ソ"); // 95 5C, 83 5C
    // The trail bytes 41 and 61 are ASCII 'A' and 'a', so folding case on them would wrongly let ヂ
    // match ア.
    const std::string a = utf8ToCp932("ア"), dji = utf8ToCp932("ヂ");  // 83 41, 83 61
    game.write("game/BG/Title.BMP", "title");
    game.write("game/" + hyo + "/" + so + ".txt", "raw cp932 names"); // '\' bytes on disk
    game.write("game/画像/タイトル.bmp", "utf-8 names");
    game.write("game/Voice/アイ_A.ogg", "utf-8 name in another case");
    game.write("game/DATA/" + a + "B.txt", "raw name with a letter");
    game.write("game/top.txt", "top");
    game.write("secret.txt", "outside the game folder");

    const std::pair<std::string, std::string> cases[] = {
        {"bg\\title.bmp", "title"},
        {"BG\\TITLE.bmp", "title"},
        {"bg/title.bmp", "title"},
        {"bg\\\\title.bmp", "title"},
        {".\\bg\\.\\title.bmp", "title"},
        {hyo + "\\" + so + ".txt", "raw cp932 names"},
        {utf8ToCp932("画像\\タイトル.bmp"), "utf-8 names"},
        {utf8ToCp932("voice\\アイ_a.OGG"), "utf-8 name in another case"},
        {"data\\" + a + "b.txt", "raw name with a letter"},
        {"data\\" + dji + "b.txt", "-1"}, // trail bytes are not folded on disk
        {"bg\\..\\top.txt", "top"},
        {"..\\secret.txt", "-1"},
        {"bg\\..\\..\\secret.txt", "-1"},
        {"../secret.txt", "-1"},
        {(game / "secret.txt").string(), "-1"},
        {"\\secret.txt", "-1"},
        {"C:\\secret.txt", "-1"},
        {std::string("top.txt\0junk", 12), "top"},
    };
    // Every name goes through load; the last case works because the name ends at its embedded NUL.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(load(name), expected) << cp932ToUtf8(name);
    EXPECT_TRUE(log.empty());
}

TEST_F(HostNames, CaseTwinsGiveTheLowestNameAndAreLoggedOnce) {
    game.write("game/Same.txt", "Same");
    game.write("game/SAME.txt", "SAME");
    game.write("game/same.TXT", "same");
    // 'A' (0x41) sorts before 'a' (0x61), so SAME.txt is the lowest of the three; the second
    // lookup makes the same choice without another log line.
    EXPECT_EQ(load("sAmE.txt"), "SAME");
    EXPECT_EQ(load("SaMe.txt"), "SAME");
    EXPECT_EQ(load("Same.txt"), "Same"); // an exact match needs no choice
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("SAME.txt"), std::string::npos) << log[0];
}

TEST_F(HostNames, FilesAddedLaterAreFoundDespiteCachedListings) {
    EXPECT_EQ(load("new.txt"), "-1");
    game.write("game/NEW.txt", "new");
    EXPECT_EQ(load("new.txt"), "new");
}

TEST_F(HostNames, FoldersExistButDoNotOpen) {
    game.mkdir("game/movie");
    EXPECT_TRUE(files.dataFileExists("MOVIE"));
    EXPECT_FALSE(files.openDataFile("movie"));
    EXPECT_EQ(load("movie"), "-1");
    EXPECT_FALSE(files.dataFileExists("missing"));
}

TEST_F(HostNames, RuntimeBuiltPathsOpenAsGiven) {
    auto save = game.mkdir("home/Save Data");
    game.write("home/Save Data/Sub/A.dat", "save");
    EXPECT_TRUE(DataFiles::openHostFile(save / "Sub/A.dat"));
    EXPECT_TRUE(DataFiles::hostFileExists(save / "Sub"));
    EXPECT_FALSE(DataFiles::openHostFile(save / "sub/a.dat")); // no name resolution
    EXPECT_TRUE(files.openFileIn(save, "sub\\a.dat"));
    EXPECT_TRUE(files.fileExistsIn(save, "SUB"));
    EXPECT_FALSE(files.openFileIn(save, "..\\Save Data\\Sub\\A.dat"));
    // Data names never reach outside the base folder, even through a full path.
    EXPECT_FALSE(files.openDataFile((save / "Sub/A.dat").string()));
}

} // namespace
