#pragma once
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/event_router.h"
#include "platform/sdl/sdl_cursor.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text_input.h"
#include "platform/sdl/sdl_ui.h"
#include "platform/sdl/sdl_window.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zelk::platform::sdl {

// True when the environment names a display (X11 or Wayland) to open windows on.
bool displayNamed();

// The windowed platform: SDL's video, events and joysticks, the main window and the
// user interface and input devices over them.
class SdlPlatform {
  public:
    // Starts SDL with a main window enlarged by `scale` in window mode; nullptr with the
    // reason in `error` when there is no usable display.
    static std::unique_ptr<SdlPlatform> open(int scale, std::string& error);

    // Replays an event script (see event_script.h) instead of the user's input; times
    // run on `clock` from now, boxes beyond the script's answers get `answer`, boxes
    // and titles are written to `log`.  False with the fault in `error` when the script
    // is wrong.
    bool replay(std::string_view scriptText, Clock& clock, PresetAnswer answer, std::string& error,
                std::FILE* log = stderr);

    UserInterface& ui() { return ui_; }
    InputDevices& input() { return input_; }
    Display& display() { return window_; }
    AudioDevice& audio() { return audio_; }
    SdlWindow& window() { return window_; }
    EventRouter& router() { return router_; }

  private:
    explicit SdlPlatform(int scale);

    // SDL stays up while any of the objects below exists (members go in reverse order).
    struct Session {
        ~Session();
    } session_;
    SdlWindow window_;
    SdlInput input_{&window_};
    SdlCursor cursor_;
    SdlTextInput text_;
    EventRouter router_{window_, input_, cursor_, text_};
    SdlUi ui_{window_, input_, cursor_, text_, router_};
    SdlAudio audio_;
};

} // namespace zelk::platform::sdl
