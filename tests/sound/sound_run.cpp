/*
 * Drives the sound subsystem for tests. The constructor wires the runtime to the given device,
 * registers the script commands and attaches data files and sound, with the capture and mixer
 * settings in a temporary folder. run() executes scripts at the current clock time, at() moves the
 * manual clock and ticks the sound, and finish() shuts down and reads the capture back.
 */
#include "sound/sound_run.h"

#include "vm/builtins.h"
#include "vm/data_files.h"
#include "vm/statements.h"

#include <fstream>
#include <iterator>

namespace zelk::test {

SoundRun::SoundRun(platform::AudioDevice* device) {
    rt.platform.audio = device;
    registerStatements(rt.commands);
    registerBuiltinFunctions(rt.commands);
    registerSystemCommands(rt.commands);
    folder.mkdir("save");
    rt.errorLog.setInstallFolder(folder.path().string());
    attachDataFiles(rt, folder.path().string());
    sound::SoundOptions options;
    options.audioOut = capturePath().string();
    options.mixerSettings = folder / "config" / "mixer.ini";
    sound::attachSound(rt, options);
    // Read after all setup, so the times passed to at() count from here.
    startMs = clock.nowMs();
}

void SoundRun::run(std::string_view source) {
    setCode(assembleOrFail(source));
    runToEnd();
}

void SoundRun::at(uint64_t ms) {
    clock.set(startMs + ms);
    sound::soundTick(rt);
}

std::vector<std::string> SoundRun::stack() {
    std::vector<std::string> out;
    for (int i = 0; i < task().top; ++i)
        out.push_back(ScriptRun::describe(task().valueStack[static_cast<size_t>(i)]));
    return out;
}

std::string SoundRun::log() const {
    std::ifstream in(folder / "save" / "zelk_error.log", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}}, out;
    // Carriage returns are dropped so that tests can compare the log against plain line feeds.
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

std::vector<int16_t> SoundRun::finish() {
    // The capture is read only after the shut-down has ended the run.
    rt.shutdown();
    return readCapture(capturePath());
}

} // namespace zelk::test
