/*
 * Turns the settings and the DirectX version into the set-up dialog's state, reads the player's
 * choices back into the settings, and builds the platform's request with the dialog's cp932
 * labels. initSetupDialog may itself lower use DirectX and use Direct3D before anything is shown.
 * acceptSetupDialog relies on choiceEnabled to know whether the display choices counted.
 */
#include "config/setup_dialog.h"

#include "platform/text_codec.h"

#include <cstdio>

namespace zelk::config {
namespace {

using platform::utf8ToCp932;

// Version words compare as plain numbers, with the major in the high half and the minor in the low
// half, so 0x00040007 < 0x00040009.
constexpr uint32_t kDirectX7 = 0x00040007u, kDirectX9 = 0x00040009u;
constexpr uint32_t kRevision9c = 903;

} // namespace

SetupDialog initSetupDialog(EnvSettings& env, DirectXVersion dx, int desktopWidth,
                            int desktopHeight, int desktopDepth) {
    SetupDialog d;
    // The formats are UTF-8 here; the texts become cp932 like every dialog text.
    char text[96];
    std::snprintf(text, sizeof text, "%dx%dドット", desktopWidth, desktopHeight);
    d.desktopSizeText = utf8ToCp932(text);
    std::snprintf(text, sizeof text, "%dビットカラー", desktopDepth);
    d.desktopDepthText = utf8ToCp932(text);
    // The leading number is the low half of the version word: 0x00040009 prints 9. It is followed
    // by the word and the revision in hex, right-aligned in eight columns.
    std::snprintf(text, sizeof text, "%d(%8x:%8x)", static_cast<int>(dx.version & 0xFFFFu),
                  dx.version, dx.revision);
    d.versionText = utf8ToCp932(text);
    d.mmxChecked = env.mmx != 0;
    bool noChoice = false;
    // An unknown version of 0 is not caught here. It goes to the else branch, where 0 < kDirectX9
    // disables Direct3D. Likewise 0x00040009 with revision 902 disables Direct3D, while 903 keeps
    // it.
    if (dx.version != 0 && dx.version < kDirectX7) {
        env.useDirectX = -1;
        noChoice = true;
    } else {
        if (dx.version < kDirectX9 || (dx.version == kDirectX9 && dx.revision < kRevision9c)) {
            env.useDirect3D = 0;
            d.choiceEnabled[SetupDialog::Direct3D] = false;
        }
        // DirectX may already be unavailable, for example -1 set by the start-up check.
        noChoice = env.useDirectX == -1;
    }
    if (noChoice) {
        d.choiceEnabled = {false, false, false};
        d.soundEnabled = false;
        return d;
    }
    // Reached only when there is a choice. Use DirectX 0 checks the first button even when use
    // Direct3D is 1; otherwise use Direct3D 0 checks DirectDraw.
    if (env.useDirectX == 0)
        d.checked = SetupDialog::NoDirectX;
    else if (env.useDirect3D != 0)
        d.checked = SetupDialog::Direct3D;
    else
        d.checked = SetupDialog::DirectDraw;
    return d;
}

void acceptSetupDialog(EnvSettings& env, const SetupDialog& dialog) {
    const bool anyChoice =
        dialog.choiceEnabled[0] || dialog.choiceEnabled[1] || dialog.choiceEnabled[2];
    // Without DirectX there was nothing to choose: it stays unavailable rather than
    // being read from the unchecked first choice.
    if (anyChoice) env.useDirectX = dialog.checked == SetupDialog::NoDirectX ? 0 : 1;
    // This also runs when nothing could be chosen: a checked value of -1 gives use Direct3D 0.
    env.useDirect3D = dialog.checked == SetupDialog::Direct3D ? 1 : 0;
    env.mmx = dialog.mmxChecked ? 1 : 0;
}

platform::SetupDialogRequest setupDialogRequest(const SetupDialog& dialog) {
    platform::SetupDialogRequest r;
    r.caption = utf8ToCp932("ゲーム設定");
    r.startLabel = utf8ToCp932("ゲーム開始");
    r.quitLabel = utf8ToCp932("終了する");
    r.displayGroupLabel = utf8ToCp932("表示設定");
    r.displayLabels = {utf8ToCp932("DirectXを使用しない"), utf8ToCp932("DirectDrawを使用する"),
                       utf8ToCp932("Direct3Dを使用する(推奨)")};
    r.displayEnabled = dialog.choiceEnabled;
    r.displayChecked = dialog.checked;
    r.versionGroupLabel = utf8ToCp932("DirectXバージョン");
    r.versionText = dialog.versionText;
    r.face = utf8ToCp932("ＭＳ Ｐゴシック");
    return r;
}

} // namespace zelk::config
