/*
 * Runs one game from start to end. It checks where the executable lives, resolves and enters the
 * game folder, builds the runtime, reads the registry and settings files, and attaches the
 * subsystems. It then goes through the set-up step, the value pool, the main window and the
 * start-up script before handing control to the main loop. A refusal before the game starts
 * returns kExitRefused with a message; after the loop the settings are written back, end-of-run
 * outputs are produced and the runtime is shut down. The --verbose notes are gathered along the
 * way by the helpers above runGame.
 */
#include "app/game.h"

#include "app/engine.h"
#include "app/instance_lock.h"
#include "app/launcher.h"
#include "app/setup_step.h"
#include "app/start_folder.h"
#include "config/command_line.h"
#include "config/env_file.h"
#include "config/registry.h"
#include "config/start_folder.h"
#include "config/user_folders.h"
#include "display/display_objects.h"
#include "display/display_state.h"
#include "files/environment.h"
#include "platform/stop_signal.h"
#include "platform/text_codec.h"
#include "sound/mixer_settings.h"
#include "sound/sound_state.h"
#include "vm/crash_report.h"
#include "vm/data_files.h"
#include "vm/errors.h"
#include "vm/input_state.h"
#include "vm/loader.h"
#include "vm/main_loop.h"
#include "vm/messages.h"
#include "vm/runtime.h"
#include "vm/scheduler.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

// The folder of the running executable after the start folder check; nullopt when it
// is refused.
std::optional<std::string> checkedExecutableFolder() {
    std::error_code ec;
    // When /proc/self/exe cannot be read, the folder from executableFolder is returned without
    // going through checkStartFolder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return executableFolder();
    return config::checkStartFolder(exe.string());
}

// Called only when task 0 cannot load the autoexec script.
void showStartupFailure(Runtime& rt) {
    platform::MessageBoxRequest box;
    box.caption = sj("起動時のエラー");
    box.text = sj("起動時に必要なファイル(autoexec.o)が読めません\nインストールしたフォルダに異常がないか\n"
                  "またはＣＤがちゃんと挿入されているか\n確認し直してみてください");
    box.icon = platform::MessageIcon::Warning;
    rt.platform.ui->messageBox(box);
}

// Shown before the main window is created, which is why the box is not owned by it.
void showAbnormalEndNotice(Runtime& rt) {
    platform::MessageBoxRequest box;
    box.caption = sj("起動時の情報");
    box.text = sj("前回正常終了しませんでした\nゲームが安定動作しない場合、DirectXを使わない設定にするか\n"
                  "Windowsのアクセラレーションなどの設定を見直して下さい\n"
                  "電子マニュアルに、正常動作しない場合の詳しい対処法があります\n是非ご参照下さい");
    box.ownedByMainWindow = false;
    rt.platform.ui->messageBox(box);
}

const char* displayPathName(const Runtime& rt) {
    // A zero or negative useDirectX means GDI whatever useDirect3D says; otherwise useDirect3D
    // chooses between the two DirectX paths.
    if (rt.env.useDirectX <= 0) return "gdi";
    return rt.env.useDirect3D > 0 ? "direct3d" : "directdraw";
}

// --verbose: where the run looks for its files.
void noteFolders(Runtime& rt, const EngineConfig& engine) {
    const platform::Diagnostics& notes = rt.diagnostics;
    // Nothing is computed unless diagnostics are enabled.
    if (!notes.enabled()) return;
    std::error_code ec;
    const fs::path log = fs::path(rt.env.installFolder) / "save" / "zelk_error.log";
    // The log lives under save/ in the install folder; the note says so when that folder is
    // missing.
    notes.note("error log", log.string() + (fs::is_directory(log.parent_path(), ec)
                                                ? ""
                                                : " (not written: the folder save/ does not exist)"));
    std::string roots;
    for (const resource::DiscSearchRoot& root : dataFiles(rt).discSearchRoots()) {
        roots += roots.empty() ? "" : ", ";
        roots += root.folder.string();
        for (int level = 0; level < root.depth; ++level) roots += "/*";
    }
    notes.note("game disc", "the folder " + std::string(resource::kDiscGameFolder) + "/ holding " +
                                engine.discMarker + " in " + roots);
}

// --verbose: the sound font MIDI music would use (looked for as the music starts), the
// capture file and where the mixer's volumes are kept.
void noteSound(const platform::Diagnostics& notes, const RunOptions& options) {
    const std::string font = sound::findSoundFont(options.soundFont);
    const char* env = std::getenv("ZELK_SOUNDFONT");
    // Order of the cases: no font found at all, then --soundfont, then the environment variable
    // when it is set and non-empty, and otherwise the system font.
    notes.note("sound font", font.empty() ? "none found: MIDI music is off"
                             : !options.soundFont.empty() ? font + " (--soundfont)"
                             : env && *env                ? font + " (ZELK_SOUNDFONT)"
                                                          : font + " (the system's General MIDI font)");
    if (!options.audioOut.empty()) notes.note("audio capture", options.audioOut + " (--audio-out)");
    notes.note("mixer volumes", sound::defaultMixerSettingsPath().string());
}

} // namespace

int runGame(const RunOptions& options, platform::Platform& platform, const EarlyStart& early) {
    const platform::Diagnostics notes = verboseNotes(options);
    // The start folder check, then the command line (a folder on it replaces the base).
    const std::optional<std::string> exe = checkedExecutableFolder();
    // A refused start folder ends the run before anything else is built; no main window exists yet
    // for the box to belong to.
    if (!exe) {
        platform::MessageBoxRequest box;
        box.caption = "zelk";
        box.text = sj("ネットワーク上では実行できません");
        box.ownedByMainWindow = false;
        platform.ui->messageBox(box);
        return kExitRefused;
    }
    config::GameCommandLine line = config::applyCommandLine(options.gameTokens);
    std::string error;
    // A null result carries its reason in error.
    std::optional<StartFolder> start = chooseStartFolder(line.baseFolder, *exe, error);
    if (!start) {
        std::fprintf(stderr, "zelk: %s\n", error.c_str());
        return kExitRefused;
    }
    std::error_code ec;
    // Absolute, since the folder also becomes the current directory.
    std::string base = fs::absolute(start->folder, ec).lexically_normal().string();
    // A trailing slash is dropped, so "/games/x/" becomes "/games/x", but the root "/" stays
    // whole.
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    if (!fs::is_directory(base, ec)) {
        std::fprintf(stderr, "zelk: the game folder '%s' does not exist\n", base.c_str());
        return kExitRefused;
    }
    notes.note("game folder", base + " (" + start->reason + ")");

    // The save folder: --save-dir (taken from the current directory), else the XDG one.
    const std::string saveFolder = options.saveDir.empty()
                                       ? config::defaultSaveFolder().string()
                                       : fs::absolute(options.saveDir, ec).lexically_normal().string();

    // The runtime is built on the heap and lives until runGame returns.
    auto rtp = std::make_unique<Runtime>(platform);
    Runtime& rt = *rtp;
    rt.diagnostics = notes;
    // The budget is given in MiB: 256 becomes 268,435,456 bytes.
    rt.memory.setLimit(options.memoryBudgetMiB << 20);
    rt.runStop.signal = &platform::stopSignalFlag();
    rt.env.installFolder = base;
    rt.errorLog.setInstallFolder(base);
    rt.errorLog.setEcho(stderr);
    // Built once the error log has its folder and echo; it lasts until runGame returns.
    const CrashReport crashReport(rt);
    writeErrorLog(rt, sj("情報"), sj("起動しました"));

    // Only one copy plays at a time (runs without window may run side by side).
    InstanceLock lock;
    if (!options.headless && !lock.acquire()) {
        std::fprintf(stderr, "zelk: another copy is already running\n");
        return kExitRefused;
    }

    // The base folder is the current directory and the default install folder.
    if (::chdir(base.c_str()) != 0) {
        std::fprintf(stderr, "zelk: cannot enter the game folder '%s'\n", base.c_str());
        return kExitRefused;
    }
    EngineConfig engine;
    engine.baseFolder = base;
    engine.discFolder = options.discFolder;
    if (line.discMarker) engine.discMarker = *line.discMarker;
    engine.audioOut = options.audioOut;
    engine.soundFont = options.soundFont;
    engine.fonts = early.fonts;
    engine.saveFolder = saveFolder;
    // readRegistry may replace rt.env.installFolder with InstPath, which is why the error log is
    // pointed at it again on the next line; a result of 1 means the file was read.
    const bool registryRead = config::readRegistry(rt.env, base, config::registryFile()) == 1;
    rt.errorLog.setInstallFolder(rt.env.installFolder);
    // Attached after the registry is read and before the settings file, whose status drives the
    // notice and the notes below.
    attachSubsystems(rt, engine);
    files::readEnvironmentFile(rt);
    if (notes.enabled()) {
        notes.note("save folder", saveFolder + (options.saveDir.empty() ? " (the XDG data folder)" : " (--save-dir)"));
        notes.note("registry file", config::registryFile().string() +
                                        (registryRead ? " (read)" : " (none: the installation's defaults)"));
        notes.note("install folder", rt.env.installFolder +
                                         (rt.env.installFolder == base ? " (the game folder)" : " (InstPath)"));
        // Indexed by environmentStatus: 0, 1 and 2 in that order; any other value prints "?".
        static const char* const settings[] = {"none or unknown: the default settings", "read",
                                               "the previous run did not end normally: the default settings"};
        const int status = rt.env.environmentStatus;
        notes.note("settings", config::environmentFile(saveFolder).string() + " (" +
                                   (status >= 0 && status <= 2 ? settings[status] : "?") + ")");
        noteSound(notes, options);
    }
    noteFolders(rt, engine);

    const bool faceFromSettings = !rt.env.fontName.empty();
    // Runs only when the settings name no face and the hook exists. Faces are tried in order and
    // the first one the hook accepts ends the search; the note below reads an empty fontName as no
    // face found.
    if (!faceFromSettings && rt.selectFaceContaining) {
        // The Windows faces come first; a free system has neither, and takes its own
        // fixed-pitch Mincho or else Gothic face.
        for (const char* face : {"ＭＳ 明朝", "ＭＳ ゴシック", "明朝", "ゴシック"})
            if (rt.selectFaceContaining(rt, sj(face))) break;
    }
    notes.note("face", platform::cp932ToUtf8(rt.env.fontName) +
                           (faceFromSettings ? " (the settings)"
                            : rt.env.fontName.empty() ? " (none: no fixed-pitch Japanese face is installed)"
                                                      : " (the first fixed-pitch Mincho, else Gothic, face)"));
    if (rt.env.soundState == 1) rt.env.soundState = 0;
    display::checkDirectXVersion(rt);
    initTimer(rt, early.speedStart);
    // The notice appears after a previous abnormal end (status 2), or whenever Shift is held at
    // start.
    if (rt.env.environmentStatus == 2 || platform.input->keyDown(vk::Shift)) showAbnormalEndNotice(rt);
    // Quitting the set-up dialog ends the program at once: nothing is written.
    if (!runSetupStep(rt, options)) return kExitNormal;
    // Set only after the set-up step; quitting that step returned above without writing anything.
    rt.env.environmentStatus = 1;
    // Direct3D is cleared when DirectX is off, so displayPathName and later steps see consistent
    // flags.
    if (rt.env.useDirectX <= 0) rt.env.useDirect3D = 0;
    releaseHeldKeys(rt);
    // The default is 32768 cells. A value outside 0 to INT32_MAX, such as -5 or 3,000,000,000, is
    // reported and replaced by the default before the cast.
    int64_t capacity = line.poolCapacity.value_or(32768);
    if (capacity < 0 || capacity > INT32_MAX) {
        std::fprintf(stderr, "zelk: ignoring the value-cell count %lld (0 to %d allowed)\n",
                     static_cast<long long>(capacity), INT32_MAX);
        capacity = 32768;
    }
    rt.pool.build(static_cast<int32_t>(capacity));
    testJoystickAtStartup(rt);
    // A failed window ends the run without loading the script or calling finishRun; the shutdown
    // and the closing log line still happen.
    if (!display::createMainWindow(rt)) {
        // No main window: the run ends quietly.
        rt.shutdown();
        writeErrorLog(rt, sj("情報"), sj("ゲームを終了しました"));
        return kExitStartupFailed;
    }
    // Recorded before initDisplayObjects so that a change it makes to the display path can be
    // reported in the note below.
    const std::string asked = displayPathName(rt);
    display::initDisplayObjects(rt);
    if (rt.env.wantedScreenMode == -1) rt.env.wantedScreenMode = 0;
    if (notes.enabled()) {
        std::string why = options.backend != BackendChoice::Settings   ? "asked by --backend"
                          : !options.headless && !options.noSetup ? "chosen in the set-up dialog"
                                                                  : "as the settings ask";
        if (asked != displayPathName(rt)) why += "; " + asked + " needs a newer DirectX";
        notes.note("display path", std::string(displayPathName(rt)) + " (" + why + ")");
        notes.note("display", platform.display->describe());
    }

    int exitCode = kExitNormal;
    ScriptTask* task0 = createTask(rt, 0);
    // On failure the window is destroyed and task 0 removed; the run still goes through finishRun
    // and shutdown below.
    if (!loadScript(rt, *task0, "autoexec")) {
        showStartupFailure(rt);
        platform.ui->destroyMainWindow();
        destroyTask(rt, 0);
        exitCode = kExitStartupFailed;
    } else {
        task0->number = 0;
        task0->next = -1;
        files::writeRunningMarker(rt);
        // Only games named on the command line (or chosen) are remembered, not the
        // demo found by default.
        if (line.baseFolder) rememberPlayedGame(base, notes);
        platform.ui->imeClose();
        writeErrorLog(rt, sj("情報"), sj("ゲームを開始します"));
        MainLoopOptions loop;
        loop.runMs = options.runMs;
        mainLoop(rt, loop);
        // A fatal script error gives kExitScriptError even though the rest of the run ends in
        // order.
        if (rt.fatalRaised) exitCode = kExitScriptError;
        // Every orderly end writes the settings back; only a crash or a kill leaves
        // the running marker for the next start to find.
        if (platform.ui->mainWindowExists() || rt.fatalRaised) files::writeEnvironmentFile(rt);
        // A stop signal that ended the loop is reported after the settings have been written.
        if (int sig = platform::stopSignalFlag())
            std::fprintf(stderr, "zelk: ending the run on signal %d (%s)\n", sig,
                         sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "?");
        if (platform.ui->mainWindowExists() && rt.quitFlag < 2) platform.ui->destroyMainWindow();
    }
    // Runs before shutdown, while the graphics frames and the display are still attached to the
    // runtime.
    finishRun(rt, options);
    rt.shutdown();
    writeErrorLog(rt, sj("情報"), sj("ゲームを終了しました"));
    return exitCode;
}

} // namespace zelk::app
