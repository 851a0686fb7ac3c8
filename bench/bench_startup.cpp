// Start-up: from exec of the zelk executable to the demo's first picture on screen, with
// the real clock, in an SDL window (on DISPLAY, else on an Xvfb server started for the
// benchmark).  The run is started with ZELK_PROBE_FIRST_PRESENT, which makes the window
// print the moment of its first present and end the run; --run-ms bounds a run that
// never presents.  The goal is 150 ms (bench/report_goals.txt).
//
// Also: how far the processor speed that scripts read, counted over the short window
// that start-up uses, lies from a count over a full second.
#include "vm/scheduler.h"

#include "../tests/sdl/xvfb_display.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

int64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Starts zelk on the demo and returns the nanoseconds from the spawn to the first
// present, or -1 when the run printed none.
int64_t startToFirstPresent(const std::filesystem::path& home, std::string& error) {
    int out[2];
    if (pipe(out) != 0) {
        error = "no pipe";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {ZELK_BIN, "--no-setup", "--run-ms=5000",
                                     "--save-dir=" + (home / "save").string(), ZELK_DEMO_GAME};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The run's settings, recent games and logs go to a scratch home.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("XDG_", 0) == 0 || var.rfind("HOME=", 0) == 0) continue;
        env.push_back(var);
    }
    for (const char* dir : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(dir) + "=" + (home / dir).string());
    env.push_back("HOME=" + home.string());
    env.push_back("ZELK_PROBE_FIRST_PRESENT=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int64_t start = monotonicNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        waitpid(pid, nullptr, 0);
    }
    close(out[0]);
    if (spawned != 0) {
        error = "cannot start " + std::string(ZELK_BIN);
        return -1;
    }
    const auto at = text.find("first present: ");
    if (at == std::string::npos) {
        error = "no first present: " + text.substr(0, 300);
        return -1;
    }
    return std::strtoll(text.c_str() + at + 15, nullptr, 10) - start;
}

void startupToFirstFrame(benchmark::State& state) {
    std::string why;
    if (!std::getenv("DISPLAY") && !zelk::test::useXvfb(why)) {
        state.SkipWithError(("no display: " + why).c_str());
        return;
    }
    const auto home = std::filesystem::temp_directory_path() / ("zelk-startup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    for (auto _ : state) {
        std::string error;
        const int64_t ns = startToFirstPresent(home, error);
        if (ns < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(double(ns) * 1e-9);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(startupToFirstFrame)
    ->Name("startup/exec to first frame of the demo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The relative difference of the processor speed counted over the start-up window and
// over a full second, both taken in each iteration (about a second each).
void processorSpeedWindow(benchmark::State& state) {
    std::vector<double> differences;
    for (auto _ : state) {
        const int64_t full = zelk::measureTicksPerMs(std::chrono::seconds(1));
        const int64_t shortWindow = zelk::measureTicksPerMs(zelk::kSpeedWindow);
        if (full <= 0) {
            state.SkipWithError("no time-stamp counter");
            return;
        }
        differences.push_back(std::abs(double(shortWindow - full)) / double(full));
    }
    std::sort(differences.begin(), differences.end());
    state.counters["median difference %"] = 100 * differences[differences.size() / 2];
    state.counters["largest difference %"] = 100 * differences.back();
}
BENCHMARK(processorSpeedWindow)->Name("startup/processor speed, short window vs 1 s")->Iterations(9)->Unit(benchmark::kSecond);

} // namespace
