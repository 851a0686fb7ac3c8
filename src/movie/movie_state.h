#pragma once
#include "movie/movie_player.h"
#include "vm/runtime.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zelk::movie {

// Where a movie is drawn, in client coordinates of the main window (game-screen pixels,
// the full-screen centring offset included).
struct MoviePlace {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The one movie of a run (main thread only).  A movie is shown from a movieplay that
// found its file until moviestop, also when the file could not be played (then without
// a player: its rectangle stays black).  While shown, the compositor and the presents
// leave its place alone, and size and full-screen changes of the window wait.
struct MovieState : SubsystemState {
    explicit MovieState(Runtime& rt);
    ~MovieState() override;
    MovieState(const MovieState&) = delete;
    MovieState& operator=(const MovieState&) = delete;

    Runtime& rt;
    // The movie rectangle as movieplay gave it; a negative left centres the movie at its
    // own size.
    int32_t left = -1, top = 0, width = 0, height = 0;
    bool shown = false;
    std::unique_ptr<MoviePlayer> player;     // none when the file could not be played
    std::shared_ptr<sound::MixSource> sound; // in the mixer while shown
    bool running = false;                    // started (or restarted by movieseek) and not stopped
    uint64_t startClockMs = 0;               // clock time at which the current range started
    MoviePlace place;
    // The picture shown now (black until the first one), at the size of the place.
    std::vector<uint32_t> picture;
    int32_t pictureWidth = 0, pictureHeight = 0;
};

inline MovieState& movieState(Runtime& rt) {
    return static_cast<MovieState&>(*rt.movie);
}

// Creates the movie state, registers the movie commands (0x50b, 0x510-0x514) and
// connects the window's movie hooks and the main loop's movie tick.  attachDisplay and
// attachSound should have run (without them the movie has no window or no sound).
void attachMovie(Runtime& rt);

// The commands' operations.
void moviePlay(Runtime& rt, std::string_view nameCp932, int32_t left, int32_t top, int32_t width,
               int32_t height, int32_t volume);
int32_t movieStateValue(Runtime& rt); // 1 running, -1 otherwise
void movieStop(Runtime& rt);
void movieSeek(Runtime& rt, int32_t stopFrame, int32_t startFrame);
void movieVolume(Runtime& rt, int32_t volume);
// Puts the movie at its place for the window's current mode.
void placeMovie(Runtime& rt);
// Shows the picture due now; milliseconds until the next one (UINT32_MAX: none).
uint32_t movieTick(Runtime& rt);

// Where a movie of the native size goes for the rectangle, in the window's current mode.
MoviePlace computeMoviePlace(Runtime& rt, int32_t nativeWidth, int32_t nativeHeight);

} // namespace zelk::movie
