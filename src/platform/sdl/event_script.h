#pragma once
#include "platform/headless/headless_ui.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::platform::sdl {

// A script of input events for automatic runs of the windowed platform (tests): the
// events are handed to the event routing at their times instead of the real input,
// and message boxes with a choice take the scripted answers in turn.
//
// One statement per line; '#' starts a comment (except in text, which runs to the
// end of the line).  Times are milliseconds of the run's
// clock; window coordinates are window pixels.
//
//   answer ok|cancel|yes|no                 the answer to the next box with a choice
//   <ms> key <name> down|up [alt] [ctrl] [shift] [repeat]
//                                           SDL's key name, '_' for a space
//   <ms> text <text>                        committed text (the rest of the line)
//   <ms> editing [<text>]                   a composition in progress (none: ended)
//   <ms> move <x> <y>                       the pointer rests there on the desktop
//                                           while the window moves or changes mode
//   <ms> button left|right|middle down|up   at the last position moved to
//   <ms> wheel <notches>                    positive: away from the user
//   <ms> focus on|off
//   <ms> window close|minimise|maximise|restore|expose
//   <ms> quit                               the system ends the program
//   setup <event>                           an event for the set-up dialog (any of the
//                                           above without its time), handled in turn;
//                                           a script without these lines leaves the
//                                           dialog out and takes the saved choice
struct EventScript {
    struct Timed {
        uint64_t ms = 0;
        SDL_Event event{};
    };
    std::vector<Timed> events; // in time order
    std::vector<PresetAnswer> answers;
    std::vector<SDL_Event> setupEvents; // in script order
};

// Parses a script; nullopt with the line and its fault in `error`.
std::optional<EventScript> parseEventScript(std::string_view text, std::string& error);

} // namespace zelk::platform::sdl
