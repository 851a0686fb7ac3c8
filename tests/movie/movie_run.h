#pragma once
#include "movie/movie_state.h"
#include "resource/temp_folder.h"
#include "support/script.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::test {

// A path of one of the movies the build made (cmake/test_movies.cmake).
std::filesystem::path testMovie(std::string_view name);

// The frame number a picture of the numbered test movies shows in the box (x, y,
// width, height) of a picture `pictureWidth` pixels wide: the left half's grey gives the
// tens, the right half's the units (-1 when a half is not one of the grey steps).
int frameNumberIn(const std::vector<uint32_t>& pixels, int pictureWidth, int x, int y, int width,
                  int height);

// A runtime wired like the executable's (every subsystem, the headless display and
// sound device, a manual clock) with a 64 x 48 screen, a game folder and a capture file.
// at() moves the clock and does what the main loop does each pass for sound and movie.
struct MovieRun : TestRuntime {
    TempFolder folder;
    uint64_t startMs = 0;

    explicit MovieRun(int screenWidth = 64, int screenHeight = 48);
    std::filesystem::path capturePath() const { return folder / "out.wav"; }
    movie::MovieState& movie() { return movie::movieState(rt); }

    // Assembles and runs the script to its end at the current clock time.
    void run(std::string_view source);
    // movieplay through the command, with the arguments in the script's order.
    void play(std::string_view name, int left, int top, int width, int height, int volume = 0);
    int32_t state();
    // Moves the clock to `ms` after the start; the sound and the movie follow.
    void at(uint64_t ms);
    // The picture the display shows (its width in `width`).
    std::vector<uint32_t> shown(int& width);
    // The frame number shown in the box.
    int frameShown(int x, int y, int width, int height);
    // Ends the run and returns the capture, interleaved stereo.
    std::vector<int16_t> finish();
    static size_t frameAt(uint64_t ms) { return static_cast<size_t>(ms * 44100 / 1000); }
};

} // namespace zelk::test
