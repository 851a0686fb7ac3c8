#pragma once
#include "files/files_state.h"
#include "files/script_paths.h"
#include "resource/temp_folder.h"
#include "support/script.h"
#include "vm/data_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelk::test {

// A script run with the file commands over real folders: the game (and install)
// folder and the save folder, both fresh and temporary.
struct FilesRun : ScriptRun {
    TempFolder root;
    std::filesystem::path game = root.mkdir("game");
    std::filesystem::path save = root / "data/Tarn/hoza_mel";  // not created yet

    explicit FilesRun(std::string_view source = "end") : ScriptRun(source) {
        attachDataFiles(rt, game.string());
        rt.env.installFolder = game.string();
        files::attachFiles(rt, save);
    }

    // A variable of task 0 by register (nullptr when the script never made it).
    Variable* var(int reg) { return task().vars.find(reg); }
    // Its scalar value described ("Int 5", "String abc", "(empty)", ...).
    std::string scalar(int reg) {
        Variable* v = var(reg);
        return v ? describe(v->slots[0]) : "(no variable)";
    }
};

inline std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<uint8_t> le32s(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words)
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> shift));
    return out;
}

} // namespace zelk::test
