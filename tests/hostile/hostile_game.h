#pragma once
// A game folder built the way a broken or hostile game would be, next to a sibling
// folder that no run may change, and the zelk runs made on it.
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
        write(outside() / "precious.txt", "the player's own file\n");
        write(outside() / "folder" / "notes.txt", "more\n");
        listingBefore_ = listing(outside());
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

    // zelk --headless --clock=virtual OPTIONS GAME [GAME TOKENS].
    LimitedRun run(const std::vector<std::string>& options = {}, const RunLimits& limits = {},
                   const std::vector<std::string>& gameTokens = {}) const {
        std::vector<std::string> argv{zelkBinary(), "--headless", "--clock=virtual"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(game().string());
        argv.insert(argv.end(), gameTokens.begin(), gameTokens.end());
        return runLimited(argv, limits);
    }

    // Every entry of a folder tree: path, kind, size, contents of files, link targets.
    static std::vector<std::string> listing(const std::filesystem::path& folder) {
        std::vector<std::string> out;
        for (auto it = std::filesystem::recursive_directory_iterator(folder);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const auto& p = it->path();
            std::string line = std::filesystem::relative(p, folder).string();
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
    // The sibling folder is exactly as it was when the game was made.
    void expectOutsideUnchanged() const { EXPECT_EQ(listing(outside()), listingBefore_); }

private:
    std::filesystem::path root_;
    std::vector<std::string> listingBefore_;
};

// A run ended by itself (never by a signal or the test's timeout) with this status.
inline void expectEnded(const LimitedRun& r, int exitCode) {
    EXPECT_EQ(r.describe(), "exit " + std::to_string(exitCode)) << r.err.substr(0, 4000);
}

} // namespace zelk::test
