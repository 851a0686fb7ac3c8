#pragma once
// A game folder built the way a broken or hostile game would be, and the zelk runs made
// on it.  Everything a run may reach lies under one temporary root:
//   game/     the game folder
//   save/     the save folder (--save-dir)
//   outside/  a sibling folder of the player's own files, which names aim at
//   home/     HOME, the XDG folders and TMPDIR of the run
// A run may change game/ and save/, and home/state/zelk/recent (the recent games);
// expectOutsideUnchanged compares every other file and folder under the root, contents
// included, with what was there before the run.
#include "support/game_folder.h"
#include "support/limited_run.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelk::test {

class HostileGame {
public:
    HostileGame() {
        char pattern[] = "/tmp/zelk-hostile-XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(game());
        std::filesystem::create_directories(outside() / "folder");
        for (const char* folder : {"data", "config", "state", "tmp"})
            std::filesystem::create_directories(root_ / "home" / folder);
        write(outside() / "precious.txt", "the player's own file\n");
        write(outside() / "folder" / "notes.txt", "more\n");
        write(root_ / "home" / "config" / "settings.ini", "the desktop's settings\n");
    }
    ~HostileGame() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    HostileGame(const HostileGame&) = delete;
    HostileGame& operator=(const HostileGame&) = delete;

    std::filesystem::path game() const { return root_ / "game"; }
    // The sibling folder (files a game must never reach).
    std::filesystem::path outside() const { return root_ / "outside"; }
    std::filesystem::path save() const { return root_ / "save"; }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Assembles source into game/obj/<name>.o.
    void script(const std::string& name, const std::string& source) const {
        auto code = assembleOrFail(source);
        write(game() / "obj" / (name + ".o"), std::string(code.begin(), code.end()));
    }
    void makeSaveFolder() const { std::filesystem::create_directories(game() / "save"); }
    std::string log() const {
        std::ifstream in(game() / "save" / "zelk_error.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // zelk --headless --clock=virtual --save-dir=SAVE OPTIONS GAME [GAME TOKENS], with
    // its home folders under the root.  Records the listing the run is checked against.
    LimitedRun run(const std::vector<std::string>& options = {}, RunLimits limits = {},
                   const std::vector<std::string>& gameTokens = {}) {
        std::vector<std::string> argv{zelkBinary(), "--headless", "--clock=virtual",
                                      "--save-dir=" + save().string()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(game().string());
        argv.insert(argv.end(), gameTokens.begin(), gameTokens.end());
        const std::string home = (root_ / "home").string();
        for (std::string setting : {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                    "XDG_CONFIG_HOME=" + home + "/config",
                                    "XDG_STATE_HOME=" + home + "/state", "TMPDIR=" + home + "/tmp"})
            limits.environment.push_back(setting);
        listingBefore_ = outsideListing();
        return runLimited(argv, limits);
    }

    // Every entry of a folder tree but those under `skipped`: path, kind, contents of
    // files, link targets, permission bits.
    static std::vector<std::string> listing(const std::filesystem::path& folder,
                                            const std::vector<std::string>& skipped = {}) {
        std::vector<std::string> out;
        for (auto it = std::filesystem::recursive_directory_iterator(folder);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const auto& p = it->path();
            std::string line = std::filesystem::relative(p, folder).string();
            if (std::find(skipped.begin(), skipped.end(), line) != skipped.end()) {
                it.disable_recursion_pending();
                continue;
            }
            line += " " + std::to_string(static_cast<unsigned>(it->symlink_status().permissions()));
            if (it->is_symlink()) {
                line += " -> " + std::filesystem::read_symlink(p).string();
            } else if (it->is_regular_file()) {
                std::ifstream in(p, std::ios::binary);
                line += " = " + std::string(std::istreambuf_iterator<char>(in), {});
            } else if (it->is_directory()) {
                line += "/";
            } else {
                line += " (special)";
            }
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Everything under the root but the game and save folders and the recent games is
    // as it was before the last run.
    void expectOutsideUnchanged() const { EXPECT_EQ(outsideListing(), listingBefore_); }

private:
    std::vector<std::string> outsideListing() const {
        return listing(root_, {"game", "save", "home/state/zelk"});
    }

    std::filesystem::path root_;
    std::vector<std::string> listingBefore_;
};

// A run ended by itself (never by a signal or the test's timeout) with this status.
inline void expectEnded(const LimitedRun& r, int exitCode) {
    EXPECT_EQ(r.describe(), "exit " + std::to_string(exitCode)) << r.err.substr(0, 4000);
}

} // namespace zelk::test
