#pragma once
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "platform/sdl/event_script.h"
#include "platform/ui.h"

#include <cstdio>
#include <memory>

namespace zelk::platform::sdl {

class EventRouter;
class SdlCursor;
class SdlInput;
class SdlTextInput;
class SdlWindow;

// The user interface over SDL: message boxes, the title, the message pump, the cursor
// and the input method of the main window.
//
// For automatic runs an event script can stand in for the user (replay): its events
// arrive at their times and the real input is ignored (only exposes still repaint);
// message boxes and titles are then written to a stream the way the headless platform
// writes them, and boxes with a choice take the script's answers in turn (then the
// preset answer).
class SdlUi final : public UserInterface {
  public:
    SdlUi(SdlWindow& window, SdlInput& input, SdlCursor& cursor, SdlTextInput& text,
          EventRouter& router)
        : window_(window), input_(input), cursor_(cursor), text_(text), router_(router) {}

    void replay(EventScript script, Clock& clock, std::FILE* log, PresetAnswer answer);

    MessageAnswer messageBox(const MessageBoxRequest& request) override;
    void setWindowTitle(std::string_view cp932) override;
    void pumpMessages() override;
    bool mainWindowActive() override;
    bool mainWindowExists() override;
    void destroyMainWindow() override;
    void setCursorVisible(bool visible) override;
    void setCursorShape(int shape) override;
    void setMousePosition(int x, int y) override;
    void imeSetPosition(int x, int y) override;
    void imeOpen() override;
    void imeClose() override;
    bool imeComposing() override;
    // SDL_OpenURL; during a replay the request is only reported, as headless runs do.
    bool openDocument(const OpenRequest& request) override;
    // The font dialog in a modal window of its own; replayed runs write it like a box
    // and answer it with the script's next answer, as boxes with a choice.
    FontDialogAnswer fontDialog(const FontDialogRequest& request) override;
    // The set-up dialog in a window of its own.  A replayed run hands it the script's
    // setup events and writes its end like a box, "[caption] checked choice\nbutton";
    // a script without setup events leaves it out (the choice checked at first stands).
    SetupDialogAnswer setupDialog(const SetupDialogRequest& request) override;

  private:
    struct Replay {
        EventScript script;
        size_t next = 0;
        size_t nextAnswer = 0;
        Clock* clock = nullptr;
        uint64_t startMs = 0;
        PresetAnswer fallback = PresetAnswer::Default;
        std::unique_ptr<HeadlessUi> reporter;
        std::FILE* log = nullptr;
    };
    void replayDueEvents();

    SdlWindow& window_;
    SdlInput& input_;
    SdlCursor& cursor_;
    SdlTextInput& text_;
    EventRouter& router_;
    std::unique_ptr<Replay> replay_;
};

} // namespace zelk::platform::sdl
