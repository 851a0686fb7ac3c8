/*
 * Helpers that drive the movie subsystem from a test: testMovie finds the built movie files,
 * frameNumberIn reads a numbered movie's frame number back out of pixels, and MovieRun wraps a
 * runtime whose clock the test moves itself. The constructor wires the runtime, sets the screen by
 * script and calls at(0). After that, run, play and state each assemble a short script and run it
 * to its end, while at() moves the clock and ticks sound, rendering and movie in that order. shown
 * and frameShown read what the display holds, and finish shuts the runtime down before reading the
 * capture file it wrote.
 */
#include "movie/movie_run.h"

#include "app/engine.h"
#include "sound/sound_state.h"
#include "sprite/sprite_state.h"
#include "support/sound_fixtures.h"

#include <cmath>

namespace zelk::test {

std::filesystem::path testMovie(std::string_view name) {
    return std::filesystem::path(ZELK_MOVIE_DIR) / std::string(name);
}

int frameNumberIn(const std::vector<uint32_t>& pixels, int pictureWidth, int x, int y, int width,
                  int height) {
    // Luma 40 + 16 d in video range is red (and green, and blue) 1.1644 x (24 + 16 d).
    auto digitAt = [&](int px, int py) {
        const uint32_t p = pixels[static_cast<size_t>(py) * static_cast<size_t>(pictureWidth) +
                                  static_cast<size_t>(px)];
        const double red = static_cast<double>((p >> 16) & 0xFF);
        // Undoes the video-range scaling and the grey step. For d = 3, red is 1.1644 x 72 ≈ 84,
        // and (84 / 1.1644 - 24) / 16 ≈ 3.01, which rounds to 3.
        const double d = (red / (255.0 / 219.0) - 24.0) / 16.0;
        const double nearest = std::round(d);
        // Reading more than 0.3 of a step off means the pixel is no grey step; -100 makes the
        // caller's negative check fail.
        return std::abs(d - nearest) < 0.3 ? static_cast<int>(nearest) : -100;
    };
    const int cy = y + height / 2;
    // Both digits come from the box's middle row. For the box 8, 4, 32, 24 they are read at (16,
    // 16) and (32, 16).
    const int tens = digitAt(x + width / 4, cy), units = digitAt(x + 3 * width / 4, cy);
    // Only the units are capped at 9; a tens value above 9 is still returned as it reads.
    if (tens < 0 || units < 0 || units > 9) return -1;
    return tens * 10 + units;
}

MovieRun::MovieRun(int screenWidth, int screenHeight) {
    folder.mkdir("save");
    rt.errorLog.setInstallFolder(folder.path().string());
    app::EngineConfig config;
    config.baseFolder = folder.path().string();
    config.saveFolder = (folder / "save").string();
    config.audioOut = capturePath().string();
    app::attachSubsystems(rt, config);
    rt.env.useDirectX = 0;
    // Times passed to at() are counted from this point, so at(0) is the moment the runtime was set
    // up.
    startMs = clock.nowMs();
    run("var 1\npush " + std::to_string(screenWidth) + "\npush " + std::to_string(screenHeight) +
        "\npush 32\npush 4\nscreen\nset\nend\n");
    // The window shows the (black) screen from the start.
    sprite::markWholeScreenDirty(rt);
    at(0);
}

void MovieRun::run(std::string_view source) {
    setCode(assembleOrFail(source));
    runToEnd();
    rt.renderRequested = true; // a task ran: the next pass draws
}

void MovieRun::play(std::string_view name, int left, int top, int width, int height, int volume) {
    run("push \"" + std::string(name) + "\"\npush " + std::to_string(left) + "\npush " +
        std::to_string(top) + "\npush " + std::to_string(width) + "\npush " +
        std::to_string(height) + "\npush " + std::to_string(volume) + "\nmovieplay\nend\n");
}

int32_t MovieRun::state() {
    run("moviestate\nend\n");
    return popInt();
}

void MovieRun::at(uint64_t ms) {
    clock.set(startMs + ms);
    sound::soundTick(rt);
    if (rt.renderTick) rt.renderTick(rt);
    movie::movieTick(rt);
}

std::vector<uint32_t> MovieRun::shown(int& width) {
    std::vector<uint32_t> pixels;
    int height = 0;
    width = 0;
    display.shownPicture(pixels, width, height);
    return pixels;
}

int MovieRun::frameShown(int x, int y, int width, int height) {
    int w = 0;
    const auto pixels = shown(w);
    // -2, unlike frameNumberIn's -1, tells a test that the display showed no picture at all.
    if (pixels.empty()) return -2;
    return frameNumberIn(pixels, w, x, y, width, height);
}

std::vector<int16_t> MovieRun::finish() {
    rt.shutdown();
    return readCapture(capturePath());
}

} // namespace zelk::test
