/*
 * Shared checks of the sprite commands; each reports through scriptError or scriptWarning with the
 * command's label and returns nullptr or false, after which the command stops.
 */
#include "sprite/sprite_checks.h"

#include "gfx/frame/frame.h"
#include "vm/errors.h"
#include "vm/messages.h"

namespace zelk::sprite {

ScreenState* requireScreen(Runtime& rt, ScriptTask& task, std::string_view label) {
    if (ScreenState* screen = screenState(rt)) return screen;
    scriptError(rt, task, sj("screen命令の前にスプライトは使えません"), label);
    return nullptr;
}

Sprite* checkedSprite(Runtime& rt, ScriptTask& task, ScreenState& screen, int32_t number,
                      std::string_view label) {
    // The sign is checked first so a negative number gets its own warning instead of becoming a
    // huge size_t.
    if (number < 0) {
        scriptWarning(rt, task, sj("ハンドルが負数です"), label);
        return nullptr;
    }
    if (static_cast<size_t>(number) >= screen.sprites.size()) {
        scriptWarning(rt, task, sj("ハンドルが範囲を超えています"), label);
        return nullptr;
    }
    Sprite& s = screen.sprites[static_cast<size_t>(number)];
    if (!s.inUse) {
        scriptWarning(rt, task, sj("使用していないスプライト番号です"), label);
        return nullptr;
    }
    return &s;
}

bool checkFrameNumber(Runtime& rt, ScriptTask& task, int32_t number, std::string_view label) {
    // Only the upper end is checked: negative numbers pass, which spset and spatr use for no
    // frame.
    if (number < gfx::kFrameSlots) return true;
    scriptError(rt, task, sj("無効なフレームです"), label);
    return false;
}

} // namespace zelk::sprite
