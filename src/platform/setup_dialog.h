#pragma once
#include "platform/text_painter.h"

#include <array>
#include <string>

namespace zelk::platform {

// The set-up dialog shown before the main window exists: the three display choices
// (radio buttons in a group box), a group box with the DirectX version text, the
// default button "start" and the button "quit".  Every text is cp932.  Controls the
// dialog keeps hidden are not part of the request: the caller keeps their state.
struct SetupDialogRequest {
    std::string caption;
    std::string startLabel;        // the default button: accept
    std::string quitLabel;         // cancel: the program ends
    std::string displayGroupLabel; // group box around the three choices
    std::array<std::string, 3> displayLabels;
    std::array<bool, 3> displayEnabled{true, true, true};
    int displayChecked = -1;       // 0-2, or -1 when none is checked
    std::string versionGroupLabel; // group box around the version text
    std::string versionText;
    std::string face; // the dialog's face (cp932)
    TextPainter* painter = nullptr;
};

struct SetupDialogAnswer {
    bool started = false;    // the start button (else quit, Escape or the close box)
    int displayChecked = -1; // the checked choice when the dialog ended
};

} // namespace zelk::platform
