/*
 * Checks how DataFiles picks the game folder: the folder given as an option comes before the
 * search roots, the first folder holding the marker file, matched in any case, is chosen, and its
 * path is kept with a trailing slash. A failed search clears the earlier result, and the marker
 * must be a readable file inside the game folder.
 */
#include "resource/data_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

using namespace zelk::resource;
using zelk::test::TempFolder;

namespace {

TEST(DiscFolder, FindsTheGameFolderOnMountedMedia) {
    TempFolder media, mnt, option;
    media.write("alice/OTHER/hoza_mel/readme.txt", "not this disc");
    media.write("alice/ZDISC/HOZA_MEL/BGM256.ATM", std::string(4, '\0'));
    mnt.write("cdrom/hoza_mel/bgm256.atm", std::string(4, '\0'));
    option.write("hoza_mel/other.atm", "x");

    DataFiles files;
    files.setDiscSearchRoots({{media.path(), 2}, {mnt.path(), 1}});
    // OTHER/hoza_mel has no marker, and the media root wins over mnt even though mnt also holds
    // one.
    EXPECT_EQ(files.findDiscFolder(), 1);
    EXPECT_EQ(files.discDataFolder(), (media / "alice/ZDISC/HOZA_MEL").string() + "/");

    // The --disc folder is searched first, with the marker named on the command line.
    files.addDiscFolderOption(option.path());
    files.setDiscMarker("other.atm");
    EXPECT_EQ(files.findDiscFolder(), 1);
    EXPECT_EQ(files.discDataFolder(), (option / "hoza_mel").string() + "/");

    // A failed search clears the folder found before.
    files.setDiscMarker("nowhere.atm");
    EXPECT_EQ(files.findDiscFolder(), 0);
    EXPECT_EQ(files.discDataFolder(), "");
}

TEST(DiscFolder, MarkerMustBeAReadableFileInsideTheGameFolder) {
    TempFolder disc;
    disc.mkdir("hoza_mel/bgm256.atm"); // a folder, not a file
    disc.write("bgm256.atm", "beside the game folder");
    DataFiles files;
    files.setDiscSearchRoots({{disc.path(), 0}, {disc / "missing", 2}});
    EXPECT_EQ(files.findDiscFolder(), 0);
    files.setDiscMarker("..\\bgm256.atm");
    EXPECT_EQ(files.findDiscFolder(), 0);
    EXPECT_EQ(files.discDataFolder(), "");
}

} // namespace
