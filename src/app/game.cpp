#include "app/game.h"

#include "app/engine.h"
#include "app/game_path.h"
#include "app/instance_lock.h"
#include "app/setup_step.h"
#include "config/command_line.h"
#include "config/registry.h"
#include "config/start_folder.h"
#include "config/user_folders.h"
#include "display/display_objects.h"
#include "display/display_state.h"
#include "files/environment.h"
#include "platform/stop_signal.h"
#include "vm/errors.h"
#include "vm/input_state.h"
#include "vm/loader.h"
#include "vm/main_loop.h"
#include "vm/messages.h"
#include "vm/runtime.h"
#include "vm/scheduler.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

// The folder of the running executable (the start folder check); nullopt when it is
// refused.
std::optional<std::string> executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path().string();
    return config::checkStartFolder(exe.string());
}

bool hasAutoexec(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "obj" / "autoexec.o", ec);
}

// Base folder: the game folder named on the command line, else the executable's own
// folder when it holds a game, else the installed demo game.
std::string chooseBaseFolder(const config::GameCommandLine& line, const std::string& exe) {
    if (line.baseFolder) return *line.baseFolder;
    if (hasAutoexec(exe)) return exe;
    for (const char* demo : {ZELK_DEMO_BUILD_DIR, ZELK_DEMO_INSTALL_DIR})
        if (*demo && hasAutoexec(demo)) return demo;
    return exe;
}

void showStartupFailure(Runtime& rt) {
    platform::MessageBoxRequest box;
    box.caption = sj("起動時のエラー");
    box.text = sj("起動時に必要なファイル(autoexec.o)が読めません\nインストールしたフォルダに異常がないか\n"
                  "またはＣＤがちゃんと挿入されているか\n確認し直してみてください");
    box.icon = platform::MessageIcon::Warning;
    rt.platform.ui->messageBox(box);
}

void showAbnormalEndNotice(Runtime& rt) {
    platform::MessageBoxRequest box;
    box.caption = sj("起動時の情報");
    box.text = sj("前回正常終了しませんでした\nゲームが安定動作しない場合、DirectXを使わない設定にするか\n"
                  "Windowsのアクセラレーションなどの設定を見直して下さい\n"
                  "電子マニュアルに、正常動作しない場合の詳しい対処法があります\n是非ご参照下さい");
    box.ownedByMainWindow = false;
    rt.platform.ui->messageBox(box);
}

} // namespace

int runGame(const RunOptions& options, platform::Platform& platform) {
    // The start folder check, then the command line (a folder on it replaces the base).
    const std::optional<std::string> exe = executableFolder();
    if (!exe) {
        platform::MessageBoxRequest box;
        box.caption = "zelk";
        box.text = sj("ネットワーク上では実行できません");
        box.ownedByMainWindow = false;
        platform.ui->messageBox(box);
        return kExitRefused;
    }
    config::GameCommandLine line = config::applyCommandLine(options.gameTokens);
    std::error_code ec;
    // Absolute, since the folder also becomes the current directory.  A game file
    // named instead stands for the folder that holds the game.
    std::string pathError;
    const std::optional<std::string> folder = gameFolderFor(chooseBaseFolder(line, *exe), pathError);
    if (!folder) {
        std::fprintf(stderr, "zelk: %s\n", pathError.c_str());
        return kExitRefused;
    }
    const std::string base = *folder;

    // The save folder: --save-dir (taken from the current directory), else the XDG one.
    const std::string saveFolder = options.saveDir.empty()
                                       ? config::defaultSaveFolder().string()
                                       : fs::absolute(options.saveDir, ec).lexically_normal().string();

    auto rtp = std::make_unique<Runtime>(platform);
    Runtime& rt = *rtp;
    rt.memory.setLimit(options.memoryBudgetMiB << 20);
    rt.runStop.signal = &platform::stopSignalFlag();
    rt.env.installFolder = base;
    rt.errorLog.setInstallFolder(base);
    rt.errorLog.setEcho(stderr);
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
    engine.saveFolder = saveFolder;
    config::readRegistry(rt.env, base, config::registryFile());
    rt.errorLog.setInstallFolder(rt.env.installFolder);
    attachSubsystems(rt, engine);
    files::readEnvironmentFile(rt);

    if (rt.env.fontName.empty() && rt.selectFaceContaining) {
        // The Windows faces come first; a free system has neither, and takes its own
        // fixed-pitch Mincho or else Gothic face.
        for (const char* face : {"ＭＳ 明朝", "ＭＳ ゴシック", "明朝", "ゴシック"})
            if (rt.selectFaceContaining(rt, sj(face))) break;
    }
    if (rt.env.soundState == 1) rt.env.soundState = 0;
    display::checkDirectXVersion(rt);
    initTimer(rt);
    if (rt.env.environmentStatus == 2 || platform.input->keyDown(vk::Shift)) showAbnormalEndNotice(rt);
    // Quitting the set-up dialog ends the program at once: nothing is written.
    if (!runSetupStep(rt, options)) return kExitNormal;
    rt.env.environmentStatus = 1;
    if (rt.env.useDirectX <= 0) rt.env.useDirect3D = 0;
    releaseHeldKeys(rt);
    int64_t capacity = line.poolCapacity.value_or(32768);
    if (capacity < 0 || capacity > INT32_MAX) {
        std::fprintf(stderr, "zelk: ignoring the value-cell count %lld (0 to %d allowed)\n",
                     static_cast<long long>(capacity), INT32_MAX);
        capacity = 32768;
    }
    rt.pool.build(static_cast<int32_t>(capacity));
    testJoystickAtStartup(rt);
    if (!display::createMainWindow(rt)) {
        // No main window: the run ends quietly.
        rt.shutdown();
        writeErrorLog(rt, sj("情報"), sj("ゲームを終了しました"));
        return kExitStartupFailed;
    }
    display::initDisplayObjects(rt);
    if (rt.env.wantedScreenMode == -1) rt.env.wantedScreenMode = 0;

    int exitCode = kExitNormal;
    ScriptTask* task0 = createTask(rt, 0);
    if (!loadScript(rt, *task0, "autoexec")) {
        showStartupFailure(rt);
        platform.ui->destroyMainWindow();
        destroyTask(rt, 0);
        exitCode = kExitStartupFailed;
    } else {
        task0->number = 0;
        task0->next = -1;
        files::writeRunningMarker(rt);
        platform.ui->imeClose();
        writeErrorLog(rt, sj("情報"), sj("ゲームを開始します"));
        MainLoopOptions loop;
        loop.runMs = options.runMs;
        mainLoop(rt, loop);
        if (rt.fatalRaised) exitCode = kExitScriptError;
        // Every orderly end writes the settings back; only a crash or a kill leaves
        // the running marker for the next start to find.
        if (platform.ui->mainWindowExists() || rt.fatalRaised) files::writeEnvironmentFile(rt);
        if (int sig = platform::stopSignalFlag())
            std::fprintf(stderr, "zelk: ending the run on signal %d (%s)\n", sig,
                         sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "?");
        if (platform.ui->mainWindowExists() && rt.quitFlag < 2) platform.ui->destroyMainWindow();
    }
    finishRun(rt, options);
    rt.shutdown();
    writeErrorLog(rt, sj("情報"), sj("ゲームを終了しました"));
    return exitCode;
}

} // namespace zelk::app
