#pragma once
#include "platform/input.h"
#include "platform/ui.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zelk::platform {

// Answers for message boxes in runs without a window: the box's default button unless
// an answer was chosen (the --answer option).
enum class PresetAnswer { Default, Ok, Cancel, Yes, No };
std::optional<PresetAnswer> parsePresetAnswer(std::string_view text);

// The user interface of a run without window: every message box becomes one UTF-8
// line "[caption] text" on the given stream (line feeds written as \n), every title
// change one line "title: text", every document a script opens one line
// "open: file parameters".  The main window counts as the active window.
class HeadlessUi final : public UserInterface {
public:
    explicit HeadlessUi(std::FILE* out = stderr, PresetAnswer answer = PresetAnswer::Default)
        : out_(out), answer_(answer) {}

    MessageAnswer messageBox(const MessageBoxRequest& request) override;
    void setWindowTitle(std::string_view cp932) override;
    void pumpMessages() override {}
    bool mainWindowActive() override { return windowExists_; }
    bool mainWindowExists() override { return windowExists_; }
    void destroyMainWindow() override { windowExists_ = false; }
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void setCursorShape(int shape) override { cursorShape_ = shape; }
    void setMousePosition(int, int) override {}
    void imeSetPosition(int, int) override {}
    void imeOpen() override {}
    void imeClose() override {}
    bool imeComposing() override { return false; }
    // Opens nothing: writes "open: <file> <parameters>" instead.
    bool openDocument(const OpenRequest& request) override;
    // Written like a message box: "[caption] preview\ncurrent face\nbutton"; the
    // answer is button 2, or button 1 on the entry selected at first when the preset
    // answer is ok (or yes).
    FontDialogAnswer fontDialog(const FontDialogRequest& request) override;

    // What the run showed, for tests (cp932 as given).  Boxes and opened documents are
    // kept only while recording is on (off by default: a run keeps no memory per box
    // or document, however many a script asks for).
    void record(bool on) { record_ = on; }
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    const std::string& title() const { return title_; }
    const std::vector<OpenRequest>& opened() const { return opened_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }
    void setAnswer(PresetAnswer answer) { answer_ = answer; }

private:
    std::FILE* out_;
    PresetAnswer answer_;
    bool record_ = false;
    std::vector<MessageBoxRequest> boxes_;
    std::string title_;
    std::vector<OpenRequest> opened_;
    bool windowExists_ = true;
    bool cursorVisible_ = true;
    int cursorShape_ = 0;
};

// No mouse, no keys, no joystick.
class HeadlessInput final : public InputDevices {
public:
    void cursorPosition(int& x, int& y) override { x = y = 0; }
    bool mouseButtonDown(int) override { return false; }
    bool keyDown(int) override { return false; }
    bool keyToggled(int) override { return false; }
    void releaseHeldKeys() override {}
    int joystickCount() override { return 0; }
    bool readJoystick(int, Joystick&) override { return false; }
};

} // namespace zelk::platform
