// The file commands run by scripts over real folders: saving, loading and listing
// saves, plain files, streams, names on disk, errors and warnings, times, the disc
// and documents.
#include "files/save_data.h"
#include "files_fixture.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelk::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Converts a UTF-8 name to cp932 bytes, the form a file name takes on disk when it was made with
// raw cp932 bytes.
std::string cp932Name(std::string_view utf8) { return platform::utf8ToCp932(utf8); }

// Sorted so the listing can be compared with a fixed vector whatever order the directory is read
// in.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves r2 with mode 7, which creates the missing sub folder. It then queries the file with mode
// -2 under an upper-case name, loads it with mode 6, and tries mode 6 on a save that does not
// exist.
TEST(FileCommands, SaveLoadAndListASaveGame) {
    FilesRun run(R"(
        var 2
        push 7
        set                     ; r2 = 7
        var 1
        push "sub\\a.dat"
        push 7
        fopen
        set                     ; r1 = fopen(7, "sub\a.dat"): save data, folders made
        var 1
        var 2
        fsave
        var 1
        fclose
        var 3
        push "sub\\A.DAT"
        push -2
        fopen
        set                     ; r3 = exists
        var 4
        push "sub\\a.dat"
        push 6
        fopen
        set
        var 4
        var 5
        fload                   ; r5 = what was saved
        var 4
        fclose
        var 6
        push "sub\\b.dat"
        push 6
        fopen
        set                     ; r6 = -1: no such save
        end
    )");
    run.runToEnd();
    // The streamed message is only evaluated when the expectation fails, so front() is called only
    // when a box exists.
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // The saved scalar 7 is stored as the little-endian words 0, 1, 7 and then encoded, so the
    // file's bytes differ from the plain words.
    EXPECT_EQ(readBytes(run.save / "sub/a.dat"), files::encodeSaveData(le32s({0, 1, 7})));
    EXPECT_EQ(run.scalar(3), "Int 1");
    EXPECT_EQ(run.scalar(5), "Int 7");
    EXPECT_EQ(run.scalar(6), "Int -1");
    // Every handle was closed, so the open-file table must be empty.
    EXPECT_TRUE(files::filesState(run.rt).open.empty());
}

TEST(FileCommands, PlainFilesInTheInstallFolderAndStreamReads) {
    FilesRun run(R"(
        var 1
        push "empty.txt"
        push 1
        fopen
        set
        var 1
        fclose                  ; written with nothing in it
        var 1
        push "data.bin"
        push 1
        fopen
        set
        var 1
        push "abcdef"
        push 4
        fwrite                  ; abcd
        var 1
        push "xy"
        push 5
        fwrite                  ; x y NUL and two zeros past the string
        var 1
        fclose
        var 1
        push "data.bin"
        push 0
        fopen
        set
        var 1
        var 2
        push 6
        fread                   ; r2: 6 bytes
        var 1
        var 3
        push 10
        fread                   ; r3: the 3 bytes left
        var 1
        var 4
        push 10
        fread                   ; r4: nothing left
        var 1
        fclose
        end
    )");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    EXPECT_TRUE(fs::is_regular_file(run.game / "empty.txt"));
    EXPECT_EQ(fs::file_size(run.game / "empty.txt"), 0u);
    // Nine bytes: four from the first fwrite and five from the second, where "xy" is padded past
    // its end with zeros.
    EXPECT_EQ(readBytes(run.game / "data.bin"), (Bytes{'a', 'b', 'c', 'd', 'x', 'y', 0, 0, 0}));
    ASSERT_NE(run.var(3), nullptr);
    EXPECT_EQ(run.var(2)->slots[0]->s->length, 6);
    EXPECT_EQ(std::string(run.var(2)->slots[0]->s->data, 6), std::string("abcdxy", 6));
    EXPECT_EQ(run.var(3)->slots[0]->s->length, 3);
    // Reads return what is left: six bytes, then the remaining three, then an empty string at the
    // end of the file.
    EXPECT_EQ(run.var(4)->slots[0]->s->length, 0);
}

// One query per fopen, each result left on the stack in push order. Mode -3 gives the save folder
// path, -2 tests existence, -1 finds a file in the game folder. Missing files and names outside
// the game folder give -1 without a box.
TEST(FileCommands, QueriesOfFopen) {
    FilesRun run(R"(
        push "ignored"
        push -3
        fopen
        push "nothing"
        push -2
        fopen
        push ""
        push -2
        fopen
        push "bg\\title.bmp"
        push -1
        fopen
        push "missing.dat"
        push 4
        fopen
        push "missing.dat"
        push 2
        fopen
        push "..\\game\\bg\\title.bmp"
        push 0
        fopen
        push "/etc/passwd"
        push 0
        fopen
        end
    )");
    // The file is made after the script is assembled but before it runs, which is when fopen looks
    // for it.
    fs::create_directories(run.game / "bg");
    std::ofstream(run.game / "bg/title.bmp") << "BM";
    run.runToEnd();
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"String " + run.save.string(), "Int 0", "Int 0", "Int 1",
                                                     "Int -1", "Int -1", "Int -1", "Int -1"}));
    // The path string's length counts one more than its characters: a terminating byte.
    EXPECT_EQ(run.task().valueStack[0]->s->length, static_cast<int32_t>(run.save.string().size() + 1));
    EXPECT_TRUE(run.boxes().empty());
}

TEST(FileCommands, NamesOnDisk) {
    FilesRun run;
    fs::create_directories(run.save);
    // An existing file in another case and in raw cp932 bytes is found and replaced in
    // place; new names get UTF-8 names; the trail byte 0x5C of 表 is no separator.
    std::ofstream(run.save / cp932Name("ＳＡＶＥ.DAT")) << "old";
    // Writes "new" through the full-width name and makes 表\データ.dat, whose folder must be created
    // from the name. It then reopens the first name with mode 4 into r2.
    run.setCode(assembleOrFail(
        "var 1\npush \"ＳＡＶＥ.dat\"\npush 5\nfopen\nset\nvar 1\npush \"new\"\npush 3\nfwrite\nvar 1\nfclose\n"
        "var 1\npush \"表\\\\データ.dat\"\npush 5\nfopen\nset\nvar 1\nfclose\n"
        "var 2\npush \"ＳＡＶＥ.dat\"\npush 4\nfopen\nset\nend\n"));
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // Exactly two entries: the old cp932-named file, reused rather than joined by a second UTF-8
    // file, and the folder 表.
    EXPECT_EQ(folderNames(run.save), (std::vector<std::string>{cp932Name("ＳＡＶＥ.DAT"), "表"}));
    EXPECT_EQ(readBytes(run.save / cp932Name("ＳＡＶＥ.DAT")), (Bytes{'n', 'e', 'w'}));
    EXPECT_TRUE(fs::is_regular_file(run.save / "表/データ.dat"));
    EXPECT_NE(run.scalar(2), "Int -1");
}

TEST(FileCommands, NamesLeavingTheFolderAreRefused) {
    FilesRun run(R"(
        var 1
        push "..\\escape.dat"
        push 5
        fopen
        set
        var 1
        fclose
        var 1
        push "sub\\..\\..\\escape.dat"
        push 7
        fopen
        set
        var 1
        fclose
        end
    )");
    run.runToEnd();
    // Neither write may land beside the save folder, where both names lead.
    EXPECT_FALSE(fs::exists(run.save.parent_path() / "escape.dat"));
    const std::string shown = utf8(files::displayPath(run.save, "..\\escape.dat"));
    ASSERT_EQ(run.boxes().size(), 2u);
    // A box is "caption|text". Mode 5 and mode 7 failures use different captions, and only the
    // first line of the mode 7 text is compared.
    EXPECT_EQ(run.boxes()[0], "error on writefile|ファイル『" + shown + "』のセーブに失敗しました");
    EXPECT_EQ(run.boxes()[1].substr(0, run.boxes()[1].find('\n')),
              "セーブデータの保存|ファイル『" + utf8(files::displayPath(run.save, "sub\\..\\..\\escape.dat")) +
                  "』のセーブに失敗しました");
}

// One fault: its name, script code run after the handles are set up, the expected caption up to
// its first space, the expected text, and whether the runtime marks the error fatal.
struct FaultCase {
    const char* what;
    const char* code;  // r1 holds a read handle, r2 a write handle, r3 a string
    const char* caption;
    const char* text;
    bool fatal;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class FileCommandFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(FileCommandFaults, ReportAsTheRuntimeDoes) {
    const FaultCase& c = GetParam();
    FilesRun run(std::string(R"(
        var 3
        push "text"
        set
        var 1
        push "in.dat"
        push 0
        fopen
        set
        var 2
        push "out.dat"
        push 1
        fopen
        set
)") + c.code + "\nend\n");
    // Streaming a char pointer stops at the first NUL, so in.dat holds the single byte 0x05;
    // loading it through r1 is the broken-data case.
    std::ofstream(run.game / "in.dat") << "\x05\x00\x00\x00";
    run.runToEnd();
    ASSERT_EQ(run.boxes().size(), 1u) << (run.boxes().empty() ? "no box" : run.boxes().back());
    EXPECT_EQ(run.lastText(), c.text);
    // Only the part of the caption before its first space is compared.
    EXPECT_EQ(run.lastCaption().substr(0, run.lastCaption().find(' ')), c.caption);
    // Invalid handles and broken data are reported but not fatal; misusing an open handle, a bad
    // mode or a non-variable target is fatal.
    EXPECT_EQ(run.rt.fatalRaised, c.fatal);
}

INSTANTIATE_TEST_SUITE_P(
    All, FileCommandFaults,
    testing::Values(
        FaultCase{"bad mode", "push \"x\"\npush 8\nfopen", "fopen", "モード指定が変です", true},
        FaultCase{"fread from a write file", "var 2\nvar 3\npush 1\nfread", "fread",
                  "書き込みファイルから読みこもうとしました", true},
        FaultCase{"fread into no variable", "var 1\npush 5\npush 1\nfread", "fread", "代入先が変数になっていません",
                  true},
        FaultCase{"fwrite to a read file", "var 1\nvar 3\npush 1\nfwrite", "fwrite",
                  "読みこみファイルに書きこもうとしました", true},
        FaultCase{"fwrite of a number", "var 2\npush 5\npush 1\nfwrite", "fwrite", "書き込みデータが文字列でないです",
                  true},
        FaultCase{"fload with handle -1", "push -1\nvar 4\nfload", "fload", "無効なハンドルです", false},
        FaultCase{"fload of broken data", "var 1\nvar 4\nfload", "fload",
                  "壊れたデータを読み込もうとしました\n読み込みを中断します", false},
        FaultCase{"fsave to no file", "push 12345\nvar 3\nfsave", "fsave", "無効なハンドルです", false},
        FaultCase{"fread from no file", "push 12345\nvar 4\npush 1\nfread", "fread", "無効なハンドルです", false}));

// Only two -1s may remain and no box may appear. fclose on -1 or an unknown handle and fnop push
// nothing. ftime with field 8 gives -1, as does ftime on unknown handle 1234.
TEST(FileCommands, HarmlessCalls) {
    FilesRun run(R"(
        push -1
        fclose
        push 4242
        fclose
        fnop
        push 0
        push 8
        ftime
        push 1234
        push 0
        ftime
        end
    )");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Int -1", "Int -1"}));
}

TEST(FileCommands, TimesOfTheClockAndOfFiles) {
    FilesRun run;
    std::string code;
    // Handle 0 reads the clock: one value for each field from 0 to 7, eight in all.
    for (int field = 0; field <= 7; ++field) code += "push 0\npush " + std::to_string(field) + "\nftime\n";
    code += "var 1\npush \"stamp.txt\"\npush 0\nfopen\nset\n";
    // Fields 0, 1, 2, 4 and 5 of the file's time are year, month, day, hour and minute, per the
    // expected values below; field 3, the weekday, is checked only on the clock.
    for (int field : {0, 1, 2, 4, 5}) code += "var 1\npush " + std::to_string(field) + "\nftime\n";
    code += "var 2\npush \"later.txt\"\npush 1\nfopen\nset\nvar 2\npush 0\nftime\nend\n";
    run.setCode(assembleOrFail(code));
    std::ofstream(run.game / "stamp.txt") << "x";
    // 2001-02-03 04:05:06 local time.
    std::tm when{};
    when.tm_year = 101, when.tm_mon = 1, when.tm_mday = 3, when.tm_hour = 4, when.tm_min = 5, when.tm_sec = 6;
    // tm_isdst -1 lets mktime decide daylight saving, so the stamp is that wall-clock time
    // locally.
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (run.game / "stamp.txt").c_str(), times, 0), 0);

    const std::time_t before = std::time(nullptr);
    run.runToEnd();
    std::tm now{};
    ::localtime_r(&before, &now);
    auto s = run.stack();
    // 14 values: eight clock fields, five file fields and one for the file not yet written.
    ASSERT_EQ(s.size(), 14u);
    EXPECT_EQ(s[0], "Int " + std::to_string(now.tm_year + 1900));
    EXPECT_EQ(s[3], "Int " + std::to_string(now.tm_wday));
    // s[7] is "Int " plus a number; substr(4) drops that prefix.
    const int ms = std::stoi(s[7].substr(4));
    EXPECT_TRUE(ms >= 0 && ms < 1000) << s[7];
    EXPECT_EQ(std::vector<std::string>(s.begin() + 8, s.begin() + 13),
              (std::vector<std::string>{"Int 2001", "Int 2", "Int 3", "Int 4", "Int 5"}));
    EXPECT_EQ(s[13], "Int -1") << "a file not written yet has no time";
}

TEST(FileCommands, CorruptSaveDataIsReportedAndNotOpened) {
    FilesRun run("push \"bad.sav\"\npush 6\nfopen\nend\n");
    fs::create_directories(run.save);
    Bytes bad = files::encodeSaveData(Bytes{1, 2, 3});
    bad[4] ^= 0x09;  // value 0's list now names position 8 of 3
    std::ofstream(run.save / "bad.sav", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), bad.size());
    run.runToEnd();
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Int -1"}));
    EXPECT_EQ(run.boxes(), (std::vector<std::string>{"ゲームデータの読み込み|データが化けています"}));
}

TEST(FileCommands, FindsTheDisc) {
    FilesRun run("cdfind\ncdfind\nend\n");
    auto& files = dataFiles(run.rt);
    // With no search roots, the first two cdfind calls find no disc and push 0.
    files.setDiscSearchRoots({});
    run.runToEnd();
    fs::path disc = run.root.mkdir("disc/hoza_mel");
    std::ofstream(disc / "bgm256.atm") << "";
    // The disc folder counts once it holds hoza_mel/bgm256.atm. The stack keeps the earlier two
    // zeros across runs, so it ends 0, 0, 1.
    files.addDiscFolderOption(run.root / "disc");
    run.setCode(assembleOrFail("cdfind\nend\n"));
    run.runToEnd();
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Int 0", "Int 0", "Int 1"}));
    // The data folder is the hoza_mel folder with a trailing slash.
    EXPECT_EQ(files.discDataFolder(), disc.string() + "/");
}

TEST(FileCommands, OpensWebPagesAndGameFilesOnly) {
    FilesRun run(R"(
        push "http://example.com/ページ?q=1"
        push "-x"
        open
        push "Manual\\INDEX.html"
        push ""
        open
        push "..\\outside.html"
        push ""
        open
        push "mailto:someone@example.com"
        push ""
        open
        end
    )");
    fs::create_directories(run.game / "manual");
    std::ofstream(run.game / "manual/index.html") << "<html>";
    std::ofstream(run.root / "outside.html") << "<html>";
    fs::create_directories(run.game / "save");
    // Refusals are logged to save/zelk_error.log under the install folder, so save/ is created
    // first.
    run.rt.errorLog.setInstallFolder(run.game.string());
    run.runToEnd();
    const auto& opened = run.ui.opened();
    ASSERT_EQ(opened.size(), 2u);
    // The URL keeps ASCII and percent-encodes the UTF-8 bytes of ページ, while file keeps the name as
    // given and parameters pass through.
    EXPECT_EQ(opened[0].url, "http://example.com/%E3%83%9A%E3%83%BC%E3%82%B8?q=1");
    EXPECT_EQ(opened[0].file, "http://example.com/ページ?q=1");
    EXPECT_EQ(opened[0].parameters, "-x");
    // Manual\INDEX.html is matched to manual/index.html whatever the case and opened as a file URL
    // on the canonical game path.
    EXPECT_EQ(opened[1].url, "file://" + fs::canonical(run.game).string() + "/manual/index.html");
    std::ifstream log(run.game / "save/zelk_error.log", std::ios::binary);
    // The log bytes go through utf8() before the search, since the messages are compared as UTF-8.
    const std::string text = utf8(std::string(std::istreambuf_iterator<char>(log), {}));
    EXPECT_NE(text.find("「..\\outside.html」は開きません"), std::string::npos) << text;
    EXPECT_NE(text.find("「mailto:someone@example.com」は開きません"), std::string::npos) << text;
}

} // namespace
} // namespace zelk::test
