#pragma once
#include "platform/font_dialog.h"
#include "vm/runtime.h"

namespace zelk::text {

// fontdialog: lists the faces, shows the cursor, runs the platform's font dialog over
// the main window (the quit-dialog flag set meanwhile in full screen with Direct3D) and
// takes the face chosen with button 1 as the font name.  Button 1 without a selection,
// button 2, Escape and the close box keep the font name.
void showFontDialog(Runtime& rt);

// The dialog's request: its texts, the face list and the entry equal to the font name.
platform::FontDialogRequest fontDialogRequest(Runtime& rt);

} // namespace zelk::text
