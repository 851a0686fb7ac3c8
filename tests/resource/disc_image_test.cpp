// The game disc as an image: data files from its ISO 9660 file system (Joliet and
// primary names, any case, cp932 names), archives on the image, damaged images.
#include "platform/text_codec.h"
#include "resource/archive_writer.h"
#include "resource/data_files.h"
#include "support/disc_images.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

using namespace zelk::resource;
using zelk::platform::utf8ToCp932;
using zelk::test::TempFolder;

namespace {

std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::string text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

// A disc tree: hoza_mel with its marker, a script, a Japanese name and an archive.
struct DiscTree {
    TempFolder folder;
    // Builds the tree on disk; the archive named se, written without an error string, holds
    // click.wav so the disc tests can read an archive entry from the image.
    DiscTree() {
        folder.write("tree/hoza_mel/BGM256.ATM", "marker");
        folder.write("tree/hoza_mel/Obj/AutoExec.o", "script bytes");
        folder.write("tree/hoza_mel/テスト.txt", "japanese");
        ArchiveWriter writer;
        writer.add("click.wav", bytes("click sound"));
        writer.writeFiles(folder / "tree/hoza_mel/se", nullptr);
    }
    // An empty image means the image tool failed, which the tests check before using it.
    std::vector<uint8_t> iso(bool joliet) { return zelk::test::makeIsoImage(folder / "tree", joliet); }
};

// Finds the disc in the image at `path` and returns the lookup over it.
void expectGameFiles(DataFiles& files, const std::filesystem::path& image, bool joliet) {
    // With no search roots, the only candidate is the image given as the disc option.
    files.setDiscSearchRoots({});
    files.addDiscFolderOption(image);
    ASSERT_EQ(files.findDiscFolder(), 1);
    // rfind at position 0 is a prefix test: the data folder must lie inside the image path.
    EXPECT_EQ(files.discDataFolder().rfind(image.string() + "/", 0), 0u) << files.discDataFolder();
    ASSERT_NE(files.discImage(), nullptr);
    std::vector<uint8_t> out;
    // 12, 11 and 8 are the byte lengths of the stored texts; names are asked in mixed case with
    // backslashes and must still match the image's names.
    EXPECT_EQ(files.loadResourceFile("OBJ\\autoexec.O", out), 12);
    EXPECT_EQ(text(out), "script bytes");
    EXPECT_EQ(files.loadResourceFile("se\\CLICK.wav", out), 11); // an archive on the disc
    EXPECT_EQ(text(out), "click sound");
    EXPECT_EQ(files.resourceExists("se\\click.wav"), 1);
    EXPECT_TRUE(files.dataFileExists("obj"));
    // Only Joliet images are checked for the Japanese name, asked for in cp932.
    if (joliet) {
        EXPECT_EQ(files.loadResourceFile(utf8ToCp932("テスト.TXT"), out), 8);
        EXPECT_EQ(text(out), "japanese");
    }
    // Names that leave the game folder, or are not there, are not found.
    EXPECT_EQ(files.loadResourceFile("obj\\..\\..\\hoza_mel\\bgm256.atm", out), -1);
    EXPECT_EQ(files.loadResourceFile("obj\\missing.o", out), -1);
    EXPECT_EQ(files.resourceExists("se\\missing.wav"), 0);
}

struct ImageForm {
    const char* name;
    bool joliet;
};

class DiscImageForms : public ::testing::TestWithParam<ImageForm> {};

TEST_P(DiscImageForms, DataFilesComeFromTheImage) {
    DiscTree tree;
    const auto iso = tree.iso(GetParam().joliet);
    ASSERT_FALSE(iso.empty()) << "genisoimage failed";
    const std::string form = GetParam().name;
    std::filesystem::path image;
    if (form == "iso") {
        image = tree.folder.write("game.iso", iso);
    } else if (form == "cue-2048") {
        // The cue names the data file in lower case while the file on disk is Data Track.ISO, so
        // the FILE name must match in any case.
        tree.folder.write("Data Track.ISO", iso);
        image = tree.folder.write("game.cue", "FILE \"data track.iso\" BINARY\n"
                                              "  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    } else {
        // Raw sectors followed by an audio track in the same file, as rips make them.
        auto bin = zelk::test::rawMode1Sectors(iso);
        // Ten zeroed 2352-byte sectors are appended as the audio track.
        const size_t dataSectors = bin.size() / 2352;
        bin.resize(bin.size() + 10 * 2352, 0);
        tree.folder.write("game.bin", bin);
        // Builds MM:SS:FF for track 2's INDEX 01 at 75 frames a second, padding to two digits:
        // 1000 data sectors give 13 seconds and 25 frames, 00:13:25.
        const std::string at = "00:" + std::string(dataSectors / 75 < 10 ? "0" : "") +
                               std::to_string(dataSectors / 75) + ":" +
                               (dataSectors % 75 < 10 ? "0" : "") + std::to_string(dataSectors % 75);
        // CRLF line ends, a REM line and unpadded TRACK and INDEX numbers must all parse.
        image = tree.folder.write("game.cue", "REM a comment\r\nFILE game.bin BINARY\r\n"
                                              "TRACK 1 MODE1/2352\r\nINDEX 1 00:00:00\r\n"
                                              "TRACK 2 AUDIO\r\nINDEX 1 " + at + "\r\n");
    }
    DataFiles files;
    expectGameFiles(files, image, GetParam().joliet);
}

INSTANTIATE_TEST_SUITE_P(Forms, DiscImageForms,
                         ::testing::Values(ImageForm{"iso", true}, ImageForm{"iso", false},
                                           ImageForm{"cue-2048", true}, ImageForm{"cue-2352", true},
                                           ImageForm{"cue-2352", false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // cue-2352 with joliet false becomes cue_2352_primary.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n + (info.param.joliet ? "_joliet" : "_primary");
                         });

TEST(DiscImage, DamagedImagesAreNotFoundAndNothingCrashes) {
    DiscTree tree;
    const auto iso = tree.iso(true);
    ASSERT_FALSE(iso.empty());
    // The record of AutoExec.o points past the end of the disc: found, but not read.
    auto farExtent = iso;
    const std::string name = "AutoExec.o";
    // The scan stops 70 bytes short of the end so the reads up to i + 9 stay inside the image;
    // every match found is patched.
    for (size_t i = 0; i + 70 < farExtent.size(); ++i) {
        // Joliet records hold the name in UCS-2; the primary record's name is upper case.
        if (farExtent[i] == 0 && farExtent[i + 1] == 'A' && farExtent[i + 3] == 'u' &&
            farExtent[i + 5] == 't' && farExtent[i + 7] == 'o' && farExtent[i + 9] == 'E') {
            const size_t record = i - 33 + 1; // the name starts at byte 33 of its record
            farExtent[record + 2] = 0xFF, farExtent[record + 3] = 0xFF, farExtent[record + 4] = 0x0F;
        }
    }
    struct Case {
        const char* what;
        std::string file;
        std::vector<uint8_t> bytes;
        int found; // findDiscFolder
    };
    // findDiscFolder is 1 only for the far extent, where the folder is intact; the cue naming
    // itself puts track 2 at 10:00:00, sector 45000, far past its own few bytes.
    const std::vector<Case> cases = {
        {"cut after the volume descriptors", "cut.iso", {iso.begin(), iso.begin() + 18 * 2048}, 0},
        {"garbage", "garbage.iso", std::vector<uint8_t>(40000, 0xA5), 0},
        {"empty", "empty.iso", {}, 0},
        {"a file beyond the disc", "far.iso", farExtent, 1},
        {"a cue naming a missing file", "missing.cue", bytes("FILE nothing.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"), 0},
        {"a malformed cue", "bad.cue", bytes("FILE x.bin BINARY\nTRACK 01 WHATEVER\n"), 0},
        {"a cue too long for its file", "short.cue",
         bytes("FILE short.cue BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 10:00:00\n"), 0},
    };
    // Each case gets a fresh DataFiles; the load must fail with -1 and leave the output empty
    // whether or not the folder was found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = tree.folder.write(c.file, c.bytes);
        DataFiles files;
        files.setDiscSearchRoots({});
        files.addDiscFolderOption(path);
        EXPECT_EQ(files.findDiscFolder(), c.found);
        std::vector<uint8_t> out;
        EXPECT_EQ(files.loadResourceFile("obj\\autoexec.o", out), -1);
        EXPECT_TRUE(out.empty());
    }
}

TEST(DiscImage, MountedDeviceComesFromTheLongestMountPoint) {
    // Lines follow the Linux mountinfo layout: mount point in the fifth field, file system type
    // and source after the lone '-', and a space written as \040.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 11:0 / /media/alice/HOZA\\040DISC ro,nosuid shared:20 - iso9660 /dev/sr0 ro\n"
        "41 22 0:50 / /media/alice/HOZA rw - fuse.image /home/alice/game.iso rw\n"
        "43 22 11:1 / /media/bob/DVD ro - udf /dev/sr1 ro\n"
        "42 22 0:51 / /mnt/tmp rw - tmpfs tmpfs rw\n"
        "broken line\n";
    struct Case {
        const char* path;
        const char* device;
    };
    // The longest mount point that is a whole-component prefix of the path decides, so HOZA DISCO
    // must not match HOZA DISC; only the iso9660 and udf mounts yield a device, the ext4, tmpfs
    // and fuse mounts yield empty, and the broken line must not stop the search.
    for (const Case& c : {Case{"/media/alice/HOZA DISC/hoza_mel", "/dev/sr0"},
                          Case{"/media/alice/HOZA DISC", "/dev/sr0"},
                          Case{"/media/alice/HOZA/hoza_mel", ""}, // a mounted image file
                          Case{"/mnt/tmp/hoza_mel", ""}, Case{"/media/bob/DVD/hoza_mel", "/dev/sr1"},
                          Case{"/home/x/hoza_mel", ""}, // a hard disk
                          Case{"/media/alice/HOZA DISCO", ""}})
        EXPECT_EQ(mountedDevice(c.path, mountinfo), c.device) << c.path;
}

} // namespace
