/*
 * Checks the error log. A fatal script error writes one timestamped entry of heading and text,
 * with CRLF line ends, to save/zelk_error.log under the install folder. Nothing is written when
 * save is missing, and entries from concurrent writers stay whole. Control bytes are escaped, long
 * texts are cut, and a run's total size is capped. The headless UI keeps boxes and documents only
 * while recording. Each test works in its own TempFolder, which is removed on destruction.
 */
#include "platform/headless/headless_ui.h"
#include "support/script.h"
#include "vm/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

using namespace zelk;
using zelk::test::ScriptRun;

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        // The process id and this object's address keep folders of concurrent instances apart.
        path = fs::temp_directory_path() / ("zelk-log-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string read(const char* name) const {
        // Binary mode keeps the CR bytes. A missing file reads as an empty string.
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST(ErrorLog, FatalErrorWritesOneEntryWithCrLf) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    // Adding an Int to a String is a fatal operator error.
    ScriptRun run("push \"a%d\"\npush 1\nadd\nend\n");
    run.rt.errorLog.setInstallFolder(dir.path.string());
    run.runToEnd();
    std::string log = dir.read("save/zelk_error.log");
    // The timestamp "YYYY/MM/DD hh:mm:ss" is 19 bytes, so with CRLF the first line takes 21 bytes,
    // the offset the checks below skip.
    std::regex entry("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n(.*)\r\n(.*)\r\n\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m, entry)) << log;
    EXPECT_EQ(zelk::test::utf8(m[1].str()), "演算(+)エラー in -1(0:test)");
    EXPECT_EQ(zelk::test::utf8(m[2].str()), "演算できない型です(文字列と整数)");
    // A fatal error sets quitFlag to 2 and leaves no main window.
    EXPECT_EQ(run.rt.quitFlag, 2);
    EXPECT_FALSE(run.ui.mainWindowExists());
}

TEST(ErrorLog, TextIsWrittenVerbatimAndLinesGetCrLf) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    ErrorLog log;
    log.setInstallFolder(dir.path.string());
    // A % sign in either part must come out unchanged, not read as a format.
    log.write("100% sure", "line1\nline2 %s");
    std::string text = dir.read("save/zelk_error.log");
    EXPECT_NE(text.find("\r\n100% sure\r\nline1\r\nline2 %s\r\n\r\n"), std::string::npos) << text;
}

TEST(ErrorLog, MissingSaveFolderLogsNothingButBoxesStillShow) {
    TempFolder dir;
    // Comparing an Int with a String shows one box. The save folder is not created just for the
    // log.
    ScriptRun run("push 1\npush \"x\"\ngt\nend\n");
    run.rt.errorLog.setInstallFolder(dir.path.string());
    run.runToEnd();
    EXPECT_EQ(run.boxes().size(), 1u);
    EXPECT_FALSE(fs::exists(dir.path / "save"));
}

TEST(ErrorLog, EntriesFromSeveralThreadsNeverInterleave) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    ErrorLog log;
    log.setInstallFolder(dir.path.string());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            // Four threads write 50 entries each, and every text is 300 copies of the thread's own
            // letter.
            for (int i = 0; i < 50; ++i) log.write("thread" + std::to_string(t), std::string(300, char('a' + t)));
        });
    for (auto& th : threads) th.join();
    std::string text = dir.read("save/zelk_error.log");
    std::regex entry("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\nthread(\\d)\r\n([a-d]{300})\r\n\r\n");
    int count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[2].str(), std::string(300, char('a' + std::stoi((*it)[1].str()))));
        ++count;
    }
    EXPECT_EQ(count, 200);
    // Each entry is 21 bytes of timestamp line, 9 of "threadN" with CRLF, 302 of text with CRLF,
    // and 2 for the blank line: 334 bytes, times 200.
    EXPECT_EQ(text.size(), 200u * (21 + 9 + 302 + 2));
}

TEST(ErrorLog, QuitConfirmation) {
    ScriptRun run("end\n");
    EXPECT_TRUE(confirmQuit(run.rt));
    EXPECT_EQ(run.boxes().back(), "ホザメル|ホザメルを終了します");
    run.ui.setAnswer(platform::PresetAnswer::Cancel);
    EXPECT_FALSE(confirmQuit(run.rt));
    EXPECT_TRUE(run.ui.cursorVisible());
}

// One entry stays one entry: control bytes are escaped in headings and texts, except
// the line feeds of the runtime's own texts; a script's whole text gets them escaped too.
TEST(ErrorLog, ControlBytesAreEscapedSoEntriesStayWhole) {
    struct Case {
        const char* name;
        std::string heading, text;
        TextOrigin origin;
        std::string logged;  // heading and text lines as written
    };
    const Case cases[] = {
        {"runtime text keeps its lines", "cap", "one\ntwo", TextOrigin::Runtime, "cap\r\none\r\ntwo"},
        {"script text keeps none", "cap", "one\ntwo\r\n", TextOrigin::Script, "cap\r\none\\ntwo\\r\\n"},
        {"other control bytes", "cap\n\x1b[2J", std::string("a\rb\tc\x01\x7f\0d", 9), TextOrigin::Runtime,
         "cap\\n\\x1B[2J\r\na\\rb\\tc\\x01\\x7F\\x00d"},
        {"cp932 text untouched", "\x83\x5c", "\x95\x5c\x83\x41", TextOrigin::Script, "\x83\x5c\r\n\x95\x5c\x83\x41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fs::create_directories(dir.path / "save");
        ErrorLog log;
        log.setInstallFolder(dir.path.string());
        log.write(c.heading, c.text, c.origin);
        std::string text = dir.read("save/zelk_error.log");
        // Skip the 21-byte timestamp line to compare the rest exactly.
        ASSERT_GT(text.size(), 21u);
        EXPECT_EQ(text.substr(21), c.logged + "\r\n\r\n");
    }
}

// A long text is cut at a character boundary and marked; a run writes at most
// kMaxBytesPerRun bytes, then one entry saying logging stopped, then nothing (neither
// to the file nor to the echo).
TEST(ErrorLog, LongTextsAreCutAndARunsLogIsBounded) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    std::FILE* echo = std::tmpfile();
    ErrorLog log;
    log.setInstallFolder(dir.path.string());
    log.setEcho(echo);
    // "ア" (83 41) repeated, shifted by one byte so that the limit falls inside one.
    std::string text = "x";
    while (text.size() < 3 * ErrorLog::kMaxTextBytes) text += "\x83\x41";
    log.write("long", text);
    std::string first = dir.read("save/zelk_error.log");
    // The cut falls one byte short of kMaxTextBytes, so the two-byte character split by the limit
    // is dropped whole.
    const std::string kept = text.substr(0, ErrorLog::kMaxTextBytes - 1);
    const size_t omitted = text.size() - kept.size();
    // Skip the timestamp line and "long" with its CRLF (21 + 6 bytes).
    EXPECT_EQ(zelk::test::utf8(first.substr(21 + 6)),
              zelk::test::utf8(kept) + "…(以下" + std::to_string(omitted) + "バイト省略)\r\n\r\n");

    while (!log.stopped()) log.write("flood", std::string(1000, 'f'));
    const uint64_t atStop = log.bytesThisRun();
    log.write("after", "not written");
    std::string all = dir.read("save/zelk_error.log");
    // The file size equals the byte count at the stop, so the write after stopping added nothing.
    EXPECT_EQ(all.size(), atStop);
    // The stop notice itself may push the file past kMaxBytesPerRun, by at most 256 bytes here.
    EXPECT_LE(all.size(), ErrorLog::kMaxBytesPerRun + 256);
    EXPECT_NE(zelk::test::utf8(all).rfind("情報\r\nエラーログがこの実行の上限(1024KiB)に達したため、これ以降の記録を止めます\r\n\r\n"),
              std::string::npos);
    std::rewind(echo);
    std::string echoed;
    for (int ch; (ch = std::fgetc(echo)) != EOF;) echoed += static_cast<char>(ch);
    std::fclose(echo);
    // After the stop, the echo stream gets nothing either.
    EXPECT_EQ(echoed.find("after"), std::string::npos);
    EXPECT_NE(echoed.find("log: 情報: エラーログがこの実行の上限"), std::string::npos);
}

// Message boxes and opened documents of a run without window are printed, not kept (a
// flood of warnings would otherwise grow without bound); tests ask for them to be
// recorded.
TEST(ErrorLog, HeadlessBoxesAreKeptOnlyWhenRecorded) {
    platform::HeadlessUi ui(nullptr);
    platform::MessageBoxRequest box;
    box.caption = "c";
    box.text = "t";
    platform::OpenRequest document;
    document.file = "manual.html";
    // Without recording, all 100 boxes and documents are printed and none are kept.
    for (int i = 0; i < 100; ++i) {
        ui.messageBox(box);
        ui.openDocument(document);
    }
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_TRUE(ui.opened().empty());
    ui.record(true);
    ui.messageBox(box);
    EXPECT_EQ(ui.boxes().size(), 1u);
}
