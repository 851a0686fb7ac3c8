#pragma once
#include "config/env_settings.h"
#include "platform/setup_dialog.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelk::config {

// The DirectX version word (major and minor packed, 0x00040009 for version 9) and the
// revision found by the start-up check; both 0 while unknown.
struct DirectXVersion {
    uint32_t version = 0;
    uint32_t revision = 0;
};

// The set-up dialog "ゲーム設定" as its controls stand, shown or hidden.  The window
// that shows it is the platform's; this is what the dialog means for the settings.
struct SetupDialog {
    // The display choices, in the order of their radio buttons.
    enum Choice { NoDirectX = 0, DirectDraw = 1, Direct3D = 2 };
    std::array<bool, 3> choiceEnabled{true, true, true};
    int checked = -1;             // the checked choice, -1 none
    bool soundEnabled = true;     // "DirectSoundを使用する" (hidden)
    bool mmxChecked = false;      // "MMXを使用する" (hidden): the MMX switch
    std::string versionText;      // "%d(%8x:%8x)" (cp932)
    std::string desktopSizeText;  // "%dx%dドット" (hidden)
    std::string desktopDepthText; // "%dビットカラー" (hidden)
};

// The dialog's initialisation: fills the texts and sets the controls from the settings
// and the DirectX version.  A DirectX older than 7 makes DirectX unavailable
// (use DirectX -1) and disables every choice; one older than 9.0c (version 0x40009 with
// revision 903), or none known, disables Direct3D and sets use Direct3D to 0.
SetupDialog initSetupDialog(EnvSettings& env, DirectXVersion dx, int desktopWidth,
                            int desktopHeight, int desktopDepth);

// The start button: use DirectX 0 for "DirectXを使用しない", else 1; use Direct3D 1 for
// "Direct3Dを使用する(推奨)", else 0; the MMX switch from its box.  When the choices
// were disabled (DirectX unavailable), use DirectX stays -1.
void acceptSetupDialog(EnvSettings& env, const SetupDialog& dialog);

// What the platform's window shows of the dialog (no painter set).
platform::SetupDialogRequest setupDialogRequest(const SetupDialog& dialog);

} // namespace zelk::config
