#pragma once
#include "sprite/sprite_state.h"

#include <string_view>

namespace zelk::sprite {

// The screen of a command that needs the sprite table; before the first `screen` the
// fatal error "screen命令の前にスプライトは使えません" with the command's label, and
// nullptr.
ScreenState* requireScreen(Runtime& rt, ScriptTask& task, std::string_view label);

// The sprite-number checks of spset, spmove, spmove2 and spatr: a negative number, a
// number beyond the table and a sprite not in use are warnings with the command's
// label, after which the command has no effect (nullptr).
Sprite* checkedSprite(Runtime& rt, ScriptTask& task, ScreenState& screen, int32_t number,
                      std::string_view label);

// A frame number given to a sprite (spset's frame, spatr's mask): numbers above the
// frame table's last slot are the fatal error "無効なフレームです"; true when the number
// may be stored.
bool checkFrameNumber(Runtime& rt, ScriptTask& task, int32_t number, std::string_view label);

} // namespace zelk::sprite
