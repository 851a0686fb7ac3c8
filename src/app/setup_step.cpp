/*
 * Runs the set-up dialog step of start-up. It builds the dialog from the settings, the display
 * state's DirectX version and depth, and the primary display's size. Then either the --backend
 * choice sets the display flags directly, or the platform UI shows the dialog and its answer is
 * checked, or the dialog is accepted as it was first set up. Only the shown dialog can end the
 * program, by returning false when the player did not start.
 */
#include "app/setup_step.h"

#include "config/setup_dialog.h"
#include "display/display_state.h"
#include "text/text_state.h"

namespace zelk::app {
namespace {

// --backend is the dialog's answer: the display path it names.
void applyBackendChoice(Runtime& rt, BackendChoice choice) {
    switch (choice) {
    case BackendChoice::Settings:
        return;
    case BackendChoice::Gdi:
        // Each choice sets both flags, so any choice overrides whatever the settings held.
        rt.env.useDirectX = 0, rt.env.useDirect3D = 0;
        return;
    case BackendChoice::DirectDraw:
        rt.env.useDirectX = 1, rt.env.useDirect3D = 0;
        return;
    case BackendChoice::Direct3D:
        rt.env.useDirectX = 1, rt.env.useDirect3D = 1;
        return;
    }
}

} // namespace

bool runSetupStep(Runtime& rt, const RunOptions& options) {
    const display::DisplayState& st = display::displayState(rt);
    int width = 0, height = 0;
    // Without a display service, the size stays 0 by 0.
    if (rt.platform.display) rt.platform.display->primaryDisplaySize(width, height);
    config::SetupDialog dialog = initSetupDialog(rt.env, {st.directXVersion, st.directXRevision},
                                                 width, height, st.desktopDepth);
    // A --backend choice skips both the dialog and acceptSetupDialog: only the two flags change.
    if (options.backend != BackendChoice::Settings) {
        applyBackendChoice(rt, options.backend);
        return true;
    }
    if (!options.headless && !options.noSetup) {
        platform::SetupDialogRequest request = config::setupDialogRequest(dialog);
        // The painter is set only when there is text state; otherwise the request keeps what
        // setupDialogRequest gave it.
        if (rt.text) request.painter = text::textState(rt).painter.get();
        const platform::SetupDialogAnswer answer = rt.platform.ui->setupDialog(request);
        if (!answer.started) return false;
        const int c = answer.displayChecked;
        // The answer is taken only when it names one of the three choices and that choice is
        // enabled. An answer of 3, or of a disabled choice, leaves the dialog's first check in
        // place.
        if (c >= 0 && c < 3 && dialog.choiceEnabled[static_cast<size_t>(c)]) dialog.checked = c;
    }
    // Headless runs and --no-setup reach this point with the dialog's first check untouched.
    config::acceptSetupDialog(rt.env, dialog);
    return true;
}

} // namespace zelk::app
