// Saves that cannot be written: the messages the player sees, once per run for save
// data and every time for plain files, and the old save left as it was.
#include "files/file_transfer.h"
#include "files/save_data.h"
#include "files_fixture.h"
#include "support/file_limits.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// This is the box text after the displayed name when a save-data file cannot be created.
// kFellShort is the text for a write that falls short; it lists one more cause ahead of these.
const char* kCannotCreate =
    "』のセーブに失敗しました\n\t１）ファイルが書き込み禁止属性になっている\n"
    "\t２）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
    "\t３）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\n"
    "といった原因が考えられます";
const char* kFellShort =
    "』のセーブに失敗しました\n\t１）ドライブの空き容量が不足している\n"
    "\t２）ファイルが書き込み禁止属性になっている\n"
    "\t３）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
    "\t４）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\n"
    "といった原因が考えられます";

// Opens `name` in `mode`, writes `text` and closes it, twice.
std::string twoSaves(int mode, const char* name, const char* text) {
    // Each pass stores the fopen handle in variable 1 with set, then writes and closes through it.
    // The text goes into a quoted literal as it is, so it must not contain a quote.
    std::string one = "var 1\npush \"" + std::string(name) + "\"\npush " + std::to_string(mode) +
                      "\nfopen\nset\nvar 1\npush \"" + text + "\"\npush " + std::to_string(std::strlen(text)) +
                      "\nfwrite\nvar 1\nfclose\n";
    // Two passes let the tests tell a report made once per run from one made per save.
    return one + one + "end\n";
}

std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".zelk-", 0) == 0) names.push_back(e.path().filename());
    return names;
}

TEST(SaveFailures, SaveFolderThatIsAFile) {
    // Mode 7 writes save data and mode 5 a plain file, as the branch below tells apart.
    for (int mode : {7, 5}) {
        FilesRun run(twoSaves(mode, "slot1.sav", "data"));
        fs::create_directories(run.save.parent_path());
        // A regular file where the save folder belongs keeps that folder from being made.
        std::ofstream(run.save) << "in the way";
        run.runToEnd();
        const std::string shown = utf8(files::displayPath(run.save, "slot1.sav"));
        if (mode == 7) {
            // Save data: reported once per run, with the log entry of reportMessage.
            EXPECT_EQ(run.boxes(),
                      (std::vector<std::string>{"セーブデータの保存|ファイル『" + shown + kCannotCreate}));
        } else {
            const std::string box = "error on writefile|ファイル『" + shown + "』のセーブに失敗しました";
            // Plain files report every failed save, so two saves give two identical boxes.
            EXPECT_EQ(run.boxes(), (std::vector<std::string>{box, box}));
        }
        EXPECT_TRUE(fs::is_regular_file(run.save));
        EXPECT_TRUE(files::filesState(run.rt).open.empty()) << "the handle goes either way";
    }
}

TEST(SaveFailures, FullDiskKeepsTheOldSave) {
    FilesRun run(twoSaves(7, "slot1.sav", "a much longer save than the old one, which does not fit"));
    fs::create_directories(run.save);
    const Bytes old = files::encodeSaveData(Bytes{'o', 'l', 'd'});
    std::ofstream(run.save / "slot1.sav", std::ios::binary).write(reinterpret_cast<const char*>(old.data()), old.size());
    {
        // The size limit sits a little above the old save, and it covers only the run inside this
        // block. The longer save cannot be written, while the old file still fits.
        FileSizeLimit limit(old.size() + 10);
        run.runToEnd();
    }
    const std::string shown = utf8(files::displayPath(run.save, "slot1.sav"));
    EXPECT_EQ(run.boxes(), (std::vector<std::string>{"セーブデータの保存|ファイル『" + shown + kFellShort}));
    // After the failed write the old encoded bytes are still there unchanged, and no .zelk- entry
    // is left in the folder.
    EXPECT_EQ(readBytes(run.save / "slot1.sav"), old);
    EXPECT_TRUE(leftovers(run.save).empty());
}

TEST(SaveFailures, SaveDataTooLargeToReadBackIsRefused) {
    FilesRun run;
    fs::create_directories(run.save);
    files::ScriptFile file;
    file.folder = run.save;
    file.name = "huge.sav";
    file.mode = files::kWriteSaveData;
    // writeSaveData is called directly, with a stream one byte over kMaxSaveDataBytes. The file
    // must not appear, and the single box carries the fell-short text.
    ASSERT_TRUE(file.stream.write({}, static_cast<int32_t>(files::kMaxSaveDataBytes + 1)));
    EXPECT_FALSE(files::writeSaveData(run.rt, file));
    EXPECT_FALSE(fs::exists(run.save / "huge.sav"));
    EXPECT_EQ(run.boxes().size(), 1u);
    EXPECT_NE(run.lastText().find(kFellShort), std::string::npos);
}

} // namespace
} // namespace zelk::test
