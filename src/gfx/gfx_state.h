#pragma once
#include "gfx/frame.h"
#include "vm/runtime.h"

#include <array>
#include <memory>

namespace zelk::gfx {

// Everything of the frames-and-drawing subsystem that lives for a run: the frame
// table and the tables built once at start-up.
struct GfxState : SubsystemState {
    std::array<std::unique_ptr<Frame>, kFrameSlots> frames;

    std::array<uint8_t, 1024> sqrtTable{};   // integer square root of 64 * i
    std::array<int32_t, 256> shuffleTable{}; // permutation of 0-255 for the dissolves

    // Told about every changed frame point (the sprite layer grows the screen's dirty
    // rectangle from it).  Not set while no screen exists.
    void (*frameChanged)(Runtime& rt, const Frame& frame, int32_t x, int32_t y) = nullptr;
};

// The runtime's gfx state; attachGfx must have run.
inline GfxState& gfxState(Runtime& rt) { return static_cast<GfxState&>(*rt.gfx); }

// The frame in a slot, or nullptr (slot out of range or empty).
inline Frame* frameAt(Runtime& rt, int32_t slot) {
    if (slot < 0 || slot >= kFrameSlots || !rt.gfx) return nullptr;
    return gfxState(rt).frames[static_cast<size_t>(slot)].get();
}

// Creates the gfx state, registers the frame and drawing commands and the frame part
// of the shut-down.
void attachGfx(Runtime& rt);

// Marks the frame changed and reports the point to the compositor.
inline void markFrameChanged(Runtime& rt, Frame& frame, int32_t x, int32_t y) {
    frame.changed = 1;
    if (rt.gfx) {
        auto& g = gfxState(rt);
        if (g.frameChanged) g.frameChanged(rt, frame, x, y);
    }
}

} // namespace zelk::gfx
