#pragma once
#include "app/options.h"
#include "vm/runtime.h"

namespace zelk::app {

// The set-up dialog's step of the start-up (after the DirectX check and the notice of an
// abnormal previous end): the dialog takes the display choice into the settings.  A
// windowed run shows it; --backend answers it with its display path; headless runs and
// --no-setup answer it with "ゲーム開始" on the choice it checks at first, the saved one.
// False when the player quit ("終了する" or the close box): the program ends.
bool runSetupStep(Runtime& rt, const RunOptions& options);

} // namespace zelk::app
