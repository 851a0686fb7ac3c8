/*
 * Tests that DataFiles finds resources in loose files and in archives of three files, an index
 * (.atm), a name table (.nme) and data (.det), made by ArchiveWriter or byte by byte. Each test
 * runs twice, with the archive cache on and off, over a temporary game folder and a temporary disc
 * folder. The log callback turns every heading and text from cp932 into UTF-8 as "heading|text",
 * so the tests can compare whole log lines. The cases cover loose files winning, folded names, the
 * disc fallback, index sizes, short tables, damaged archives, and rereading tables after a change.
 */
#include "resource/archive_writer.h"
#include "resource/data_files.h"
#include "resource/lz_pack.h"
#include "temp_folder.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

using namespace zelk::resource;
using zelk::platform::cp932ToUtf8;
using zelk::platform::utf8ToCp932;
using zelk::test::bytes;
using zelk::test::TempFolder;

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::pair<std::string, Bytes>>; // cp932 name, contents

// Writes v low byte first: 0x01020304 becomes 04 03 02 01.
void appendU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Expected heading of error log lines, compared in UTF-8 after the callback converts it.
const char* const kErrorHeading = "ファイル操作中にエラーが発生しました";

// A game folder, a disc holding "hoza_mel", and a DataFiles object over both whose log
// lines are collected in UTF-8.
class ArchiveLookup : public ::testing::TestWithParam<bool> {
  protected:
    // The log callback is set before any lookup, so every line a test causes is collected.
    void SetUp() override {
        files.setBaseFolder(game.path());
        files.setDiscSearchRoots({{disc.path(), 0}});
        files.setArchiveCacheEnabled(GetParam());
        files.setLog([this](std::string_view heading, std::string_view text) {
            log.push_back(cp932ToUtf8(heading) + "|" + cp932ToUtf8(text));
        });
    }

    // ASSERT inside this void helper returns only from the helper; the test goes on after a
    // failure.
    static void writeArchive(const std::filesystem::path& base, const Entries& entries) {
        ArchiveWriter writer;
        for (const auto& [name, data] : entries)
            ASSERT_TRUE(writer.add(name, data));
        std::string error;
        ASSERT_TRUE(writer.writeFiles(base, &error)) << error;
    }

    // Puts hoza_mel/bgm256.atm under the disc root, which findDiscFolder is expected here to
    // recognise and report with 1.
    void mountDisc() {
        disc.write("hoza_mel/bgm256.atm", Bytes(4, 0));
        ASSERT_EQ(files.findDiscFolder(), 1);
    }

    // The data (or "-1") for a name, in a form that reads well in failure messages.
    std::string load(std::string_view name) {
        // "-1 with data" shows a failed lookup that still left bytes in out, and "count mismatch"
        // a count that disagrees with the data returned.
        Bytes out;
        int64_t n = files.loadResourceFile(name, out);
        if (n < 0) return out.empty() ? "-1" : "-1 with data";
        if (static_cast<size_t>(n) != out.size()) return "count mismatch";
        return std::string(out.begin(), out.end());
    }

    TempFolder game, disc;
    DataFiles files;
    std::vector<std::string> log;
};

INSTANTIATE_TEST_SUITE_P(CacheOnAndOff, ArchiveLookup, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "cached" : "uncached"; });

TEST_P(ArchiveLookup, LooseFileWinsAndIsReturnedUnchanged) {
    // The archive "se" also holds click.wav; a count of 3 and the raw bytes show the loose file
    // was read first and not unpacked.
    game.write("se/click.wav", Bytes{0x41, 0xFF, 0x01}); // would unpack to AAAAA
    writeArchive(game / "se", {{"click.wav", bytes("packed")}});
    Bytes out;
    EXPECT_EQ(files.loadResourceFile("se\\click.wav", out), 3);
    EXPECT_EQ(out, (Bytes{0x41, 0xFF, 0x01}));
    game.write("empty.txt", Bytes{});
    // An empty loose file gives a count of 0, not the -1 of a miss.
    EXPECT_EQ(files.loadResourceFile("empty.txt", out), 0);
    EXPECT_TRUE(log.empty());
}

TEST_P(ArchiveLookup, FindsEntriesByFoldedNames) {
    // The two cp932 names differ only in the case of their trail byte, and the lookup of ヂ is
    // expected to find ア, so folding reaches trail bytes as well.
    const std::string a = utf8ToCp932("ア.bmp"), dji = utf8ToCp932("ヂ.bmp");
    ASSERT_EQ(a.substr(0, 2), "\x83\x41");
    ASSERT_EQ(dji.substr(0, 2), "\x83\x61");
    const std::string hyo = utf8ToCp932("表"); // 95 5C: its trail byte is a backslash
    writeArchive(game / "se", {{"click.wav", bytes("click")},
                               {a, bytes("katakana a")},
                               {"sub\\deep.wav", bytes("deep")},
                               {"dup.wav", bytes("first")},
                               {"DUP.WAV", bytes("second")},
                               {hyo + ".bmp", bytes("table")}});
    writeArchive(game / hyo, {{"x.bmp", bytes("in the table archive")}});

    const std::pair<std::string, std::string> cases[] = {
        {"se\\click.wav", "click"},
        {"se\\Click.WAV", "click"},
        {"SE\\click.wav", "click"}, // the archive's files are found in any case as well
        {"se\\" + dji, "katakana a"},
        {"se\\sub\\deep.wav", "deep"},
        {"se\\SUB\\Deep.wav", "deep"},
        {"se\\dup.wav", "first"},
        {"se\\" + hyo + ".bmp", "table"},
        {hyo + "\\x.bmp", "in the table archive"},
        {"click.wav", "-1"},
        {"se", "-1"},
        {"se\\", "-1"},
        {"se\\missing.wav", "-1"},
        {"other\\click.wav", "-1"},
        {"se\\sub", "-1"},
    };
    // With the cache on, the first round builds the tables and the second reads them from memory.
    for (int round = 0; round < 2; ++round) { // the second round runs on cached tables
        for (const auto& [name, expected] : cases) {
            EXPECT_EQ(load(name), expected) << cp932ToUtf8(name);
            EXPECT_EQ(files.resourceExists(name), expected == "-1" ? 0 : 1) << cp932ToUtf8(name);
        }
    }
    EXPECT_TRUE(log.empty());
}

TEST_P(ArchiveLookup, DiscFolderServesLooseFilesAndWholeArchives) {
    // The disc copies live under hoza_mel, the folder that mountDisc makes the disc data folder.
    disc.write("hoza_mel/bg/only-on-disc.bmp", "disc loose");
    disc.write("hoza_mel/bg/both.bmp", "disc copy");
    game.write("bg/both.bmp", "game copy");
    writeArchive(disc / "hoza_mel/voice", {{"a.ogg", bytes("disc voice")}});
    // Name table and data of another archive in the game folder must not be mixed in.
    writeArchive(game / "decoy", {{"a.ogg", bytes("decoy voice")}});
    // The game folder now has voice.nme and voice.det but no voice.atm, so the disc's index must
    // not be paired with these files.
    std::filesystem::rename(game / "decoy.nme", game / "voice.nme");
    std::filesystem::rename(game / "decoy.det", game / "voice.det");

    // Before mountDisc, the disc folder is never searched.
    EXPECT_EQ(load("bg\\only-on-disc.bmp"), "-1"); // no disc yet
    EXPECT_EQ(load("voice\\a.ogg"), "-1");
    mountDisc();
    EXPECT_EQ(load("bg\\only-on-disc.bmp"), "disc loose");
    // A file in both places is taken from the game folder.
    EXPECT_EQ(load("bg\\both.bmp"), "game copy");
    EXPECT_EQ(load("voice\\a.ogg"), "disc voice");
    EXPECT_EQ(files.resourceExists("voice\\A.ogg"), 1);
    EXPECT_TRUE(files.dataFileExists("bg\\only-on-disc.bmp"));
    EXPECT_TRUE(files.openDataFile("bg\\only-on-disc.bmp"));
}

TEST_P(ArchiveLookup, IndexSizesCountWholeEntriesOnly) {
    // 12 bytes of names and a 4-byte zero trailer.
    const std::string_view namesText("a.txt\0b.txt\0\0\0\0\0", 16); // two names, trailer
    const Bytes data = bytes("ABCDE");                              // "AB" and "CDE"
    Bytes index;
    // Two 20-byte entries of five fields: name offset, data offset, stored size, a fourth field
    // holding an arbitrary value, and unpacked size. The second entry names "b.txt" at offset 6
    // and takes 3 bytes from data offset 2, which is "CDE".
    for (uint32_t v : {0u, 0u, 2u, 0xDEADBEEFu, 2u, 6u, 2u, 3u, 0u, 3u})
        appendU32(index, v);
    // 40 + 3 + 4 = 47 bytes; only the two whole entries are expected to count, so the leftover 3
    // bytes are never read as a third.
    index.insert(index.end(), {0x06, 0x00, 0x00});       // bytes 40-42: not a whole entry
    index.insert(index.end(), {0xFF, 0xFF, 0xFF, 0xFF}); // bytes 43-46: trailer
    ASSERT_EQ(index.size(), 47u);
    for (const char* base : {"two", "empty"}) {
        game.write(std::string(base) + ".nme", bytes(namesText));
        game.write(std::string(base) + ".det", data);
    }
    game.write("two.atm", index);
    // An index that is only the 4-byte trailer: no entries.
    game.write("empty.atm", Bytes(index.end() - 4, index.end()));

    EXPECT_EQ(load("two\\a.txt"), "AB");
    EXPECT_EQ(load("two\\B.TXT"), "CDE");
    EXPECT_EQ(load("empty\\a.txt"), "-1");
    EXPECT_EQ(files.resourceExists("empty\\a.txt"), 0);
    EXPECT_TRUE(log.empty());
}

// Each lookup in an archive with a short table is expected to log four lines. A short index
// repeats error count 0, while a short name table counts up 0, 1, 2, 3.
TEST_P(ArchiveLookup, ShortTablesAreLoggedRetriedAndGiveUp) {
    mountDisc();
    const std::string disc = files.discDataFolder();
    auto line = [](const std::string& path, int count) {
        return std::string(kErrorHeading) + "|ファイル「" + path + "」、エラーカウント" +
               std::to_string(count);
    };
    struct Case {
        const char* what;
        std::filesystem::path base; // where the archive is written
        std::string name;           // what is looked up
        const char* shortFile;      // suffix of the file cut short
        Bytes shortContents;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"index of 2 bytes", game / "i2", "i2\\a", ".atm", Bytes(2, 0),
         std::vector<std::string>(4, line("i2.atm", 0))},
        {"empty index", game / "i0", "i0\\a", ".atm", Bytes{},
         std::vector<std::string>(4, line("i0.atm", 0))},
        {"index on the disc", disc + "d2", "d2\\a", ".atm", Bytes(3, 0),
         std::vector<std::string>(4, line(disc + "d2.atm", 0))},
        {"name table of 3 bytes",
         game / "n3",
         "n3\\a",
         ".nme",
         Bytes(3, 0),
         {line("n3.nme", 0), line("n3.nme", 1), line("n3.nme", 2), line("n3.nme", 3)}},
    };
    for (const Case& c : cases) {
        writeArchive(c.base, {{"a", bytes("entry")}});
        // The file of the given suffix is replaced by the short contents; the other two files stay
        // whole.
        auto cut = c.base;
        cut += c.shortFile;
        std::filesystem::remove(cut);
        {
            std::ofstream out(cut, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.shortContents.data()),
                      static_cast<std::streamsize>(c.shortContents.size()));
        }
        // The log is cleared before each call, so a load and an existence check are each seen to
        // log the same four lines.
        log.clear();
        EXPECT_EQ(load(c.name), "-1") << c.what;
        EXPECT_EQ(log, c.lines) << c.what;
        log.clear();
        EXPECT_EQ(files.resourceExists(c.name), 0) << c.what;
        EXPECT_EQ(log, c.lines) << c.what << " (exists)";
    }
}

TEST_P(ArchiveLookup, CorruptArchivesFailCleanly) {
    struct Case {
        const char* what;
        std::function<void(ArchiveImages&)> damage;
        bool dropData = false;
        bool dropNames = false;
        std::string expected = "-1";
    };
    // Overwrites one field of the index image, low byte first; offsets 0, 4, 8 and 16 are the
    // first entry's name offset, data offset, stored size and unpacked size.
    auto entryField = [](ArchiveImages& a, size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            a.index[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const Case cases[] = {
        {"data file missing", [](ArchiveImages&) {}, true},
        {"name table missing", [](ArchiveImages&) {}, false, true},
        {"data file shorter than the entry", [](ArchiveImages& a) { a.data.pop_back(); }},
        {"data offset past the end", [&](ArchiveImages& a) { entryField(a, 4, 1000); }},
        {"offset and size wrap around 32 bits",
         [&](ArchiveImages& a) { entryField(a, 4, 0xFFFFFFF0u), entryField(a, 8, 0x20); }},
        {"name offset past the table", [&](ArchiveImages& a) { entryField(a, 0, 0x10000); }},
        {"name without its NUL",
         [](ArchiveImages& a) {
             // The table is "click.wav" followed by four 'x' bytes, with no NUL anywhere.
             a.names = bytes("click.wav"), a.names.insert(a.names.end(), 4, 'x');
         }},
        {"stream longer than the unpacked size", [&](ArchiveImages& a) { entryField(a, 16, 2); }},
        {"stream copies from before the start",
         [](ArchiveImages& a) {
             a.data = {0xFF, 0x00};
         }},
        {"stream ends inside a code", [](ArchiveImages& a) { a.data.back() = 0xFF; }},
        {"stream shorter than the unpacked size", [&](ArchiveImages& a) { entryField(a, 16, 999); },
         false, false, "click"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string base = "bad" + std::to_string(n++);
        ArchiveWriter writer;
        // finish keeps the three images in memory so each case can damage them before they are
        // written.
        ASSERT_TRUE(writer.addStored("click.wav", storeEntry(bytes("click")), 5));
        ArchiveImages images = writer.finish();
        c.damage(images);
        game.write(base + ".atm", images.index);
        if (!c.dropNames) game.write(base + ".nme", images.names);
        if (!c.dropData) game.write(base + ".det", images.data);
        EXPECT_EQ(load(base + "\\click.wav"), c.expected) << c.what;
    }
    // None of these damaged archives is expected to log anything.
    EXPECT_TRUE(log.empty());
}

TEST_P(ArchiveLookup, RewrittenArchiveIsReadAgain) {
    writeArchive(game / "bg", {{"a.bmp", bytes("old")}});
    EXPECT_EQ(load("bg\\a.bmp"), "old");
    EXPECT_EQ(load("bg\\b.bmp"), "-1");
    // New contents of another size and a new entry must be seen on the next lookup.
    writeArchive(game / "bg", {{"a.bmp", bytes("newer contents")}, {"b.bmp", bytes("b")}});
    EXPECT_EQ(load("bg\\a.bmp"), "newer contents");
    EXPECT_EQ(load("bg\\b.bmp"), "b");
}

// With the cache on, an archive whose files keep their stamps (and were already an
// hour old when read) is served from memory; with it off, every lookup reads the files.
TEST_P(ArchiveLookup, TablesAreKeptWhileTheirFilesAreUnchanged) {
    writeArchive(game / "bg", {{"a.bmp", bytes("first")}, {"b.bmp", bytes("second")}});
    // Files already an hour old keep equal stamps when the old time is written back.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* file : {"bg.atm", "bg.nme", "bg.det"})
        std::filesystem::last_write_time(game / file, anHourAgo);
    EXPECT_EQ(load("bg\\a.bmp"), "first");
    EXPECT_EQ(load("bg\\b.bmp"), "second");

    // Swap the two names in place, same size, and put the old time back.
    auto names = game / "bg.nme";
    {
        // The table is "a.bmp\0b.bmp\0": byte 0 becomes 'b' and byte 6, the start of the second
        // name, becomes 'a', swapping the names at the same size.
        std::fstream f(names, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(0);
        f.put('b');
        f.seekp(6);
        f.put('a');
    }
    std::filesystem::last_write_time(names, anHourAgo);
    // Same size and time: kept tables still answer "first", while tables read again give "second".
    EXPECT_EQ(load("bg\\a.bmp"), GetParam() ? "first" : "second");

    // A real change (a new time or size) is always seen.
    std::filesystem::last_write_time(names, anHourAgo + std::chrono::seconds(1));
    EXPECT_EQ(load("bg\\a.bmp"), "second");
    writeArchive(game / "bg", {{"a.bmp", bytes("rewritten")}});
    EXPECT_EQ(load("bg\\a.bmp"), "rewritten");
    EXPECT_EQ(load("bg\\b.bmp"), "-1");
}

TEST_P(ArchiveLookup, PackedFolderRoundTripsThroughTheLookup) {
    std::mt19937 rng(5);
    Entries entries;
    for (int i = 0; i < 40; ++i) {
        // Sizes run 0 to 2999 bytes, and about three bytes in four repeat one level, so most
        // entries pack smaller; the entry names carry a subfolder.
        Bytes data(rng() % 3000);
        uint8_t level = static_cast<uint8_t>(rng());
        for (auto& b : data)
            b = rng() % 4 ? level : static_cast<uint8_t>(rng());
        entries.emplace_back("pic\\" + std::to_string(i) + ".bmp", std::move(data));
    }
    writeArchive(game / "cg", entries);
    for (const auto& [name, data] : entries) {
        Bytes out;
        ASSERT_EQ(files.loadResourceFile("cg\\" + name, out), static_cast<int64_t>(data.size()));
        EXPECT_EQ(out, data) << name;
    }
}

} // namespace
