#pragma once
#include "platform/window_events.h"

namespace zelk {
struct Runtime;
}

namespace zelk::display {

// The main window's reactions to its events: close with confirmation, activation,
// minimise and maximise, the full-screen key, mouse, wheel and typed characters, and
// repaints.  The platform calls it while it pumps messages; it acts on the runtime.
class WindowProcedure final : public platform::WindowEvents {
  public:
    explicit WindowProcedure(Runtime& rt) : rt_(rt) {}

    void closeRequested() override;
    void sessionEnding() override;
    void activated(bool active) override;
    void minimised() override;
    void maximised() override;
    void restored() override;
    void fullScreenKey() override;
    void mouseMoved(int x, int y) override;
    void mouseButton(Button button, bool down) override;
    void wheel(int delta) override;
    void character(uint16_t code) override;
    void paint() override;
    void displayChanged() override;

  private:
    // The window goes: the quit flag ends the main loop, which shuts the run down.
    void destroyWindow();
    // Title and icon of a window that is shown normally again.
    void showGameTitle();

    Runtime& rt_;
};

} // namespace zelk::display
