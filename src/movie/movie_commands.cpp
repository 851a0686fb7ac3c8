// The movie commands of group 0x500: movieplay, moviemode, moviestate, moviestop,
// movieseek, movievolume.
#include "display/display_state.h"
#include "movie/movie_state.h"
#include "vm/interpreter.h"

namespace zelk::movie {
namespace {

// Reads volume, height, width, top and left, then the name: the reverse of the order moviePlay
// takes them.
void cmdMovieplay(Runtime& rt, ScriptTask& task) {
    const int32_t volume = ngetint(rt, task);
    const int32_t height = ngetint(rt, task);
    const int32_t width = ngetint(rt, task);
    const int32_t top = ngetint(rt, task);
    const int32_t left = ngetint(rt, task);
    Value* name = ngetvar(rt, task);
    // A name that is not a string names no file.
    const std::string text = name && name->kind == kString && name->s ? std::string(name->s->text())
                                                                      : std::string("(null)");
    // The text has already been copied out, so releasing the value cannot affect it.
    releaseValue(rt, name);
    moviePlay(rt, text, left, top, width, height, volume);
}

void cmdMoviemode(Runtime& rt, ScriptTask& task) {
    // Reads the environment's mode setting, not the movie's state.
    pushInt(rt, task, rt.env.movieMode);
}

void cmdMoviestate(Runtime& rt, ScriptTask& task) {
    pushInt(rt, task, movieStateValue(rt));
}

void cmdMoviestop(Runtime& rt, ScriptTask&) {
    movieStop(rt);
}

void cmdMovieseek(Runtime& rt, ScriptTask& task) {
    // The stop frame is read before the start frame, and they reach movieSeek in that order.
    const int32_t stopFrame = ngetint(rt, task);
    const int32_t startFrame = ngetint(rt, task);
    movieSeek(rt, stopFrame, startFrame);
}

void cmdMovievolume(Runtime& rt, ScriptTask& task) {
    movieVolume(rt, ngetint(rt, task));
}

} // namespace

void attachMovie(Runtime& rt) {
    // The state is created before any command or tick hook is set, so no registered handler runs
    // without it.
    rt.movie = std::make_unique<MovieState>(rt);
    rt.commands.set(Cmd::c_movieplay, cmdMovieplay);
    rt.commands.set(Cmd::c_moviemode, cmdMoviemode);
    rt.commands.set(Cmd::c_moviestate, cmdMoviestate);
    rt.commands.set(Cmd::c_moviestop, cmdMoviestop);
    rt.commands.set(Cmd::c_movieseek, cmdMovieseek);
    rt.commands.set(Cmd::c_movievolume, cmdMovievolume);
    rt.movieTick = movieTick;
    // The display hooks are set only when a display exists.
    if (rt.display) {
        display::DisplayState& display = display::displayState(rt);
        display.movieShown = [](Runtime& r) { return movieState(r).shown; };
        display.placeMovie = placeMovie;
    }
}

} // namespace zelk::movie
