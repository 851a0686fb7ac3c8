// What zelk says about itself: --version, and the notes of --verbose beside the lines
// that the headless contract promises.
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using zelk::test::GameFolder;
using zelk::test::runCommand;
using zelk::test::shellQuote;

// Runs zelk --version and checks its standard output line by line. The first line is "zelk" plus a
// three-part version, then one line per library in a fixed order, each with two three-part
// versions. zelk-tool must report the same version.
TEST(Diagnostics, VersionNamesZelkAndEachLibrary) {
    auto r = runCommand(shellQuote(zelk::test::zelkBinary()) + " --version");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Guards the indexing below; the exact number of library lines is checked by the list
    // comparison, which expects eleven.
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(zelk \d+\.\d+\.\d+)"))) << lines[0];
    std::vector<std::string> libraries;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(
            lines[i], m, std::regex(R"((\S+) (\d+\.\d+\.\d+) \(built with \d+\.\d+\.\d+\))")))
            << lines[i];
        // The first capture is the library name, so the names are compared as one ordered list
        // rather than line by line.
        libraries.push_back(m[1]);
    }
    EXPECT_EQ(libraries,
              (std::vector<std::string>{"SDL2", "libpng", "FreeType", "fontconfig", "HarfBuzz",
                                        "libvorbis", "FLAC", "FluidSynth", "libsamplerate",
                                        "libavformat", "libavcodec"}));

    auto tool = runCommand(shellQuote(zelk::test::zelkTool()) + " --version");
    EXPECT_EQ(tool.exitCode, 0);
    // substr(5) drops the five characters "zelk ", so "zelk 1.2.3" gives "1.2.3". rfind at
    // position 0 is a starts-with test, so the tool's output must open with its own name and that
    // version, followed by a line beginning with libpng.
    EXPECT_EQ(tool.out.rfind("zelk-tool " + lines[0].substr(5) + "\nlibpng ", 0), 0u) << tool.out;
}

// Without --verbose standard error holds only the contract's lines; with it, the notes
// say which folders, face and display path the run took and why.
TEST(Diagnostics, VerboseSaysWhatTheRunChose) {
    GameFolder game;
    // The autoexec script sets the title to "hello", which every run below must still report as
    // "title: hello".
    game.script("autoexec", "push \"hello\"\ntitle\nend\n");
    const std::string folder = game.path().string();

    // (Its settings go elsewhere: the first verbose run starts without any.)
    auto quiet = game.run({"--headless", "--clock=virtual", "--save-dir=" + folder + "/quiet"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    // Without --verbose, every standard-error line must be empty or start with "log: " or "title:
    // "; any other line would be a note printed without being asked for.
    for (const std::string& line : quiet.errLines())
        EXPECT_TRUE(line.empty() || line.rfind("log: ", 0) == 0 || line.rfind("title: ", 0) == 0)
            << line;

    // Each case is one run's arguments and the notes that must appear among its standard-error
    // lines. The second case names the folder through obj/autoexec.o and adds options whose notes
    // name the option that chose them.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> notes;
    } cases[] = {
        {{"--verbose", "--headless", "--clock=virtual", folder},
         {"zelk: platform: headless (--headless)",
          "zelk: game folder: " + folder + " (named on the command line)",
          "zelk: error log: " + folder +
              "/save/zelk_error.log (not written: the folder save/ does not exist)",
          "zelk: face: IPA明朝 (the first fixed-pitch Mincho, else Gothic, face)",
          "zelk: display path: direct3d (as the settings ask)",
          "zelk: display: no window: pictures are kept in memory only, Direct3D drawn by the "
          "reference rasterizer"}},
        {{"--verbose", "--headless", "--clock=virtual", "--backend=gdi",
          "--soundfont=" + folder + "/gm.sf2", "--audio-out=" + folder + "/out.wav",
          folder + "/obj/autoexec.o"},
         {"zelk: game folder: " + folder + " (named on the command line by its obj/autoexec.o)",
          "zelk: face: IPA明朝 (the settings)", "zelk: display path: gdi (asked by --backend)",
          "zelk: sound font: " + folder + "/gm.sf2 (--soundfont)",
          "zelk: audio capture: " + folder + "/out.wav (--audio-out)"}},
    };
    for (const Case& c : cases) {
        auto r = game.run(c.args, true);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = r.errLines();
        // Each note must equal a whole line, not part of one; the order of the notes is not
        // checked.
        for (const std::string& note : c.notes)
            EXPECT_NE(std::find(lines.begin(), lines.end(), note), lines.end()) << note << "\n"
                                                                                << r.err;
        // The contract's lines are still there.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "title: hello"), lines.end()) << r.err;
    }
}
