#pragma once
#include "config/env_settings.h"
#include "platform/diagnostics.h"
#include "platform/platform.h"
#include "vm/commands.h"
#include "vm/error_log.h"
#include "vm/input_state.h"
#include "vm/memory_budget.h"
#include "vm/run_stop.h"
#include "vm/task.h"
#include "vm/value.h"
#include "vm/variables.h"

#include <array>
#include <deque>
#include <string_view>
#include <vector>
#include <functional>
#include <memory>
#include <string>

namespace zelk {

// Object files read so far, shared by every task that runs them (up to 128, kept for
// the whole run; a block never moves once cached).
struct ScriptCache {
    static constexpr size_t kCapacity = 128;
    struct Entry {
        std::string path;
        std::vector<uint8_t> data;
        MemoryCharge charge;  // the block, counted against the memory budget
        std::shared_ptr<const DecodedCode> decoded;  // data decoded for the fetch loop
    };
    std::deque<Entry> entries;
};

// Base of the per-subsystem state records that the runtime owns (frames, sprites,
// sound channels, open files, ...).  Each subsystem defines its record and an accessor.
struct SubsystemState {
    virtual ~SubsystemState() = default;
};

// The process-wide state of one game run.  Nothing of the runtime lives in mutable
// globals, so tests build as many fresh runtimes as they like.
struct Runtime {
    explicit Runtime(platform::Platform platform);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    platform::Platform platform;
    config::EnvSettings env;
    ErrorLog errorLog;
    // --verbose: notes on what the run chose and why (off unless enabled).
    platform::Diagnostics diagnostics;
    // What script data may take (declared before everything that counts against it).
    MemoryBudget memory;

    // Values and variables.
    ValuePool pool;
    VariableStore store{pool};
    VarTable globals;

    // Data files: reads the whole data file or archive entry named by a cp932 name with
    // backslashes ("obj\\autoexec.o"); returns its size, -1 when found nowhere.
    std::function<int64_t(std::string_view name, std::vector<uint8_t>& out)> loadResource;
    ScriptCache scriptCache;

    // Tasks and commands.
    std::array<std::unique_ptr<ScriptTask>, kTaskCount> tasks;
    CommandTable commands;

    // 0 running; 1 a display failure ends the game; 2 the main window is being destroyed.
    int quitFlag = 0;
    // A stop signal or the run's time limit ends the run (checked in the scheduler).
    RunStop runStop;
    // Set by the first fatal script error; later reports of the same failing run are
    // suppressed so that one fault gives one box and one log entry.
    bool fatalRaised = false;
    // The command dispatched last and the task that ran it (for the crash report).
    int32_t lastCommand = -1;
    int lastCommandTask = -1;

    // Shared random generator (scripts' rnd/rndf and the shuffle table).
    uint32_t randomState = 3;
    int32_t nextRandom() {
        randomState = randomState * 214013u + 2531011u;
        return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
    }

    int32_t cpuSpeed = 33000;
    // Compositor: asked to render after every pass in which task 0 ran; renderTick
    // (set by the sprite layer once a screen exists) redraws and presents.
    bool renderRequested = false;
    std::function<void(Runtime&)> renderTick;
    // Offset of the game screen in the window in full-screen mode.
    int32_t centringX = 0, centringY = 0;
    InputState input;
    // Cursor flag of the cursor command: -1 visible, 0 hidden.
    int32_t cursorFlag = -1;
    // Close button: mode 0 asks the quit confirmation, mode 1 only sets the flag.
    int32_t closeMode = 0;
    int32_t closeRequested = 0;
    bool quitDialog = false;     // a quit or error box is shown over a full screen
    std::string windowTitle;     // cp932; the main window's title text

    // Subsystem records (filled in by the subsystems that exist in this build).
    std::unique_ptr<SubsystemState> gfx;
    std::unique_ptr<SubsystemState> sprite;
    std::unique_ptr<SubsystemState> display;
    std::unique_ptr<SubsystemState> text;
    std::unique_ptr<SubsystemState> resource;
    std::unique_ptr<SubsystemState> files;
    std::unique_ptr<SubsystemState> sound;
    std::unique_ptr<SubsystemState> system;
    // Declared after sound: a movie's sound leaves the mixer before the mixer goes.
    std::unique_ptr<SubsystemState> movie;

    // Steps of the shut-down that belong to other subsystems, run in this order by
    // shutdown(): frames, screen, sound channels, then (after the pool) sound itself.
    std::function<void(Runtime&)> releaseFrames;
    std::function<void(Runtime&)> releaseScreen;
    std::function<void(Runtime&)> releaseSoundChannels;
    std::function<void(Runtime&)> shutdownSound;
    // Once per main-loop pass, before the scheduling pass: the sound mix and streaming
    // that follow the clock, and the end-of-playback notifications of music and CD.
    std::function<void(Runtime&)> soundTick;
    // After the compositor in every pass, and while the main loop sleeps: shows the
    // movie picture that is due; returns the milliseconds until the next one (the
    // sleep is cut there), or UINT32_MAX when no movie needs it.
    std::function<uint32_t(Runtime&)> movieTick;

    // Font selection (provided by the text subsystem): choose the first face whose name
    // contains the text (1 when one was chosen), and the font dialog.
    std::function<int32_t(Runtime&, std::string_view)> selectFaceContaining;
    std::function<void(Runtime&)> showFontDialog;

    // Milliseconds of the script clock: the platform clock's low 31 bits.
    uint32_t nowMs() const {
        return static_cast<uint32_t>(platform.clock->nowMs() & 0x7FFFFFFFu);
    }

    // Releases everything in the order the end of a run requires.  Idempotent.
    void shutdown();
    bool isShutDown() const { return shutDown_; }

private:
    bool shutDown_ = false;
};

// Tasks.
ScriptTask* createTask(Runtime& rt, int slot);
void destroyTask(Runtime& rt, int slot);
// Empties the task's variables and stacks (the state of a freshly loaded task).
void resetTaskState(Runtime& rt, ScriptTask& task);

} // namespace zelk
