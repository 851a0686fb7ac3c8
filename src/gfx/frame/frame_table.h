#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace zelk::gfx {

// The frame argument check of every command: a number outside 0-8191 is the fatal
// error "無効なフレームです", an empty slot "破棄されたフレームです", both reported with
// the command's label (cp932).  A live frame is returned once it is no longer busy.
// Returns nullptr after an error; the command then ends without touching anything.
Frame* frameCheck(Runtime& rt, ScriptTask& task, int32_t number, std::string_view label);

// Pumps window messages until the frame is not busy (or the run is ending).
void waitWhileBusy(Runtime& rt, Frame& frame);

// The lowest empty slot, or -1 when all 8192 are taken.
int32_t lowestFreeSlot(const GfxState& g);
// Number of non-empty slots.
int32_t liveFrameCount(const GfxState& g);

// Builds a frame (depth 0 means 32): zero-filled, changed set, not busy.  Mode 2 with
// depth 32 gives a frame with alpha.  nullptr when the size cannot be allocated
// (width or height not positive, depth negative, or too large).
std::unique_ptr<Frame> constructFrame(const Runtime& rt, int32_t width, int32_t height,
                                      int32_t depth, int32_t mode);

// Destroys the frame in the slot (after its busy wait): texture, then storage.
void destroyFrame(Runtime& rt, int32_t slot);
// Destroys every frame in slot order (the shut-down).
void releaseAllFrames(Runtime& rt);

// After the display device was lost or reset: every frame's texture is released and
// its changed flag set, so that the compositor builds the texture again.
void dropTextures(Runtime& rt);

} // namespace zelk::gfx
