/*
 * Runs the zelk-tool program as a shell command in a temporary folder and checks its archives from
 * both sides: pack, list and unpack must round-trip the bytes, and DataFiles must read packed
 * entries by cp932 names. Unpack must refuse entries that climb out of its output folder or are
 * broken while still writing the sound ones, and list must fail on an archive too short to read.
 */
#include "resource/archive_writer.h"
#include "resource/data_files.h"
#include "resource/lz_pack.h"
#include "temp_folder.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

using namespace zelk::resource;
using zelk::platform::utf8ToCp932;
using zelk::test::TempFolder;

namespace {

std::string toolPath() {
    const char* env = std::getenv("ZELK_TOOL");
    // ZELK_TOOL overrides the tool path when set and non-empty; otherwise the build folder's copy
    // is used.
    return env && *env ? env : ZELK_BINARY_DIR "/tools/zelk-tool";
}

// Runs zelk-tool with the arguments (each quoted) from `folder`; returns its exit code.
int runTool(const std::filesystem::path& folder, std::initializer_list<std::string> args) {
    std::string command = "cd '" + folder.string() + "' && '" + toolPath() + "'";
    for (const auto& a : args)
        command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // The exit status comes from std::system; -1 when the shell did not exit normally, such as
    // when killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ArchiveTool, PackThenUnpackGivesTheFilesBack) {
    TempFolder work;
    std::mt19937 rng(3);
    std::vector<uint8_t> noise(20000);
    for (auto& b : noise)
        b = rng() % 5 ? 0xFF : static_cast<uint8_t>(rng());
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"bg/title.bmp", std::vector<uint8_t>(5000, 0x80)},
        {"bg/event/ev01.bmp", noise},
        {"bg/画像/タイトル.txt", zelk::test::bytes("日本語の名前")},
        {"bg/empty.dat", {}},
    };
    for (const auto& [path, data] : files)
        work.write(path, data);

    ASSERT_EQ(runTool(work.path(), {"pack", "bg"}), 0);
    ASSERT_TRUE(std::filesystem::exists(work / "bg.atm"));
    ASSERT_EQ(runTool(work.path(), {"list", "bg"}), 0);

    // The runtime reads the entries by their cp932 names (the loose folder moved away).
    std::filesystem::rename(work / "bg", work / "original");
    DataFiles lookup;
    lookup.setBaseFolder(work.path());
    for (const auto& [path, data] : files) {
        // Archive names are cp932 with backslashes, so each UTF-8 test path is converted both
        // ways.
        std::string name = utf8ToCp932(path);
        for (auto& c : name)
            if (c == '/') c = '\\';
        std::vector<uint8_t> out;
        EXPECT_EQ(lookup.loadResourceFile(name, out), static_cast<int64_t>(data.size())) << path;
        EXPECT_EQ(out, data) << path;
    }

    ASSERT_EQ(runTool(work.path(), {"unpack", "bg.atm", "-o", "copy"}), 0);
    // substr(2) drops the leading bg, so bg/title.bmp is expected at copy/title.bmp.
    for (const auto& [path, data] : files)
        EXPECT_EQ(readFile(work / ("copy" + path.substr(2))), data) << path;

    // A list of files, named relative to -C.
    ASSERT_EQ(runTool(work.path(), {"pack", "-o", "two", "-C", "original", "original/title.bmp",
                                    "original/event"}),
              0);
    // Names inside two are relative to -C original, and empty.dat was not listed, so it is absent.
    std::vector<uint8_t> out;
    EXPECT_EQ(lookup.loadResourceFile("two\\event\\ev01.bmp", out),
              static_cast<int64_t>(noise.size()));
    EXPECT_EQ(lookup.resourceExists("two\\title.bmp"), 1);
    EXPECT_EQ(lookup.resourceExists("two\\empty.dat"), 0);
}

TEST(ArchiveTool, UnpackRefusesNamesThatLeaveTheFolderAndBrokenEntries) {
    TempFolder work;
    ArchiveWriter writer;
    // One entry climbs out with ..\, one goes in through addStored in a form unpack must reject,
    // and one is sound.
    ASSERT_TRUE(writer.add("..\\escaped.txt", zelk::test::bytes("no")));
    ASSERT_TRUE(writer.addStored("broken.txt", std::vector<uint8_t>{0xFF, 0x00}, 3));
    ASSERT_TRUE(writer.add("good.txt", zelk::test::bytes("yes")));
    std::string error;
    ASSERT_TRUE(writer.writeFiles(work / "evil", &error)) << error;

    EXPECT_EQ(runTool(work.path(), {"unpack", "evil", "-o", "out/inner"}), 1);
    EXPECT_FALSE(std::filesystem::exists(work / "out/escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(work / "out/inner/broken.txt"));
    EXPECT_EQ(readFile(work / "out/inner/good.txt"), zelk::test::bytes("yes"));

    work.write("short.atm", std::string(3, '\0'));
    EXPECT_EQ(runTool(work.path(), {"list", "short"}), 1);
}

} // namespace
