#pragma once
#include "files/script_stream.h"
#include "vm/runtime.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace zelk::files {

// What an open script file does: read or write, plain bytes or save data.
enum FileMode : int32_t {
    kReadPlain = 0,
    kWritePlain = 1,
    kReadSaveData = 2,
    kWriteSaveData = 3,
};

constexpr bool isWriteMode(int32_t mode) {
    return mode == kWritePlain || mode == kWriteSaveData;
}

// One file a script opened: its folder, its name and its in-memory contents.
struct ScriptFile {
    ScriptStream stream;
    std::filesystem::path folder;  // the save or install folder (host path)
    std::string name;              // the script's name: cp932, backslashes, up to a NUL
    int32_t mode = kReadPlain;
};

// The files of a run.
struct FilesState : SubsystemState {
    // The save folder (absolute host path, no trailing separator).
    std::filesystem::path saveFolder;
    // Open files by handle.  Handles count up from 1 and are never 0 or -1.
    std::map<int32_t, std::unique_ptr<ScriptFile>> open;
    int32_t nextHandle = 1;
    // The save-data write failure is reported once per run.
    bool saveFailureShown = false;
};

inline FilesState& filesState(Runtime& rt) {
    return static_cast<FilesState&>(*rt.files);
}

// Creates the files state with its save folder and registers the 0x400 command group.
// attachDataFiles must have run (names are resolved through the data-file layer).
void attachFiles(Runtime& rt, const std::filesystem::path& saveFolder);

// Registers the handlers of the commands 0x400 to 0x40a.
void registerFileCommands(CommandTable& table);

// Takes a new handle for the file.
int32_t addOpenFile(FilesState& state, std::unique_ptr<ScriptFile> file);
// The open file of a handle, or nullptr.
ScriptFile* findOpenFile(FilesState& state, int32_t handle);

} // namespace zelk::files
