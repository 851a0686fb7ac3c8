#pragma once
#include "platform/font_dialog.h"
#include "platform/setup_dialog.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk::platform {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Warning, Question, Information };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One modal message box.  Caption and text are cp932 bytes, as the runtime holds them.
struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    bool ownedByMainWindow = true;
    bool foreground = false;
};

// A document or web page for the desktop to show with its own application.
struct OpenRequest {
    std::string url;         // a file:// URL or an http(s) address (UTF-8, percent-encoded)
    std::string file;        // what the script named, in UTF-8 (for reports)
    std::string parameters;  // the script's parameters, in UTF-8 (no desktop takes them)
};

// The main window and the desktop as the runtime sees them: message boxes, the title,
// the message pump, the cursor and the input method.  The headless implementation has
// no window; its main window always counts as the active window.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual MessageAnswer messageBox(const MessageBoxRequest& request) = 0;
    // Sets the main window's title (cp932).
    virtual void setWindowTitle(std::string_view cp932) = 0;
    // Handles pending window-system events.
    virtual void pumpMessages() = 0;
    // True while the main window is the active (foreground) window.
    virtual bool mainWindowActive() = 0;
    // True while a main window exists (it may already have been destroyed).
    virtual bool mainWindowExists() = 0;
    // Destroys the main window, if there is one.
    virtual void destroyMainWindow() = 0;

    // Cursor: visibility and one of the runtime's cursor shapes (0 = arrow).
    virtual void setCursorVisible(bool visible) = 0;
    virtual void setCursorShape(int shape) = 0;
    // Moves the system cursor to a point of the main window's client area.
    virtual void setMousePosition(int x, int y) = 0;

    // Input method (text composition for Japanese input).
    virtual void imeSetPosition(int x, int y) = 0;
    virtual void imeOpen() = 0;
    virtual void imeClose() = 0;
    // True while a composition string is being typed.
    virtual bool imeComposing() = 0;

    // Asks the desktop to open a document or web page, without waiting for it; no
    // shell is involved.  False when nothing could be started.
    virtual bool openDocument(const OpenRequest&) { return false; }

    // Runs the modal font selection dialog over the main window.  A user interface
    // without one answers as if button 2 had been chosen.
    virtual FontDialogAnswer fontDialog(const FontDialogRequest& request) {
        (void)request;
        return {};
    }

    // Runs the modal set-up dialog, before the main window exists.  A user interface
    // without one answers with the start button on the choice checked at first.
    virtual SetupDialogAnswer setupDialog(const SetupDialogRequest& request) {
        return {true, request.displayChecked};
    }
};

} // namespace zelk::platform
