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

    // Use the SIMD forms of the pixel operations (identical results to the scalar
    // forms).  Chosen once when the subsystem is attached: on when the processor has
    // SSE2 and the environment variable ZELK_NO_SIMD is not set to a non-empty value
    // other than "0".
    bool fastPixelOps = false;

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

// Command registration of each family of gfx commands (called by attachGfx).
void registerFrameCommands(CommandTable& table);       // frames and bitmaps
void registerDrawCommands(CommandTable& table);        // pixels, lines, fills, text
void registerCopyCommands(CommandTable& table);        // copies and blends
void registerGeometricCommands(CommandTable& table);   // zoom, mosaic, rotation, mappings
void registerTransitionCommands(CommandTable& table);  // dissolves, masks, divide blends

// Marks the frame changed and reports the point to the compositor.
inline void markFrameChanged(Runtime& rt, Frame& frame, int32_t x, int32_t y) {
    frame.changed = 1;
    if (rt.gfx) {
        auto& g = gfxState(rt);
        if (g.frameChanged) g.frameChanged(rt, frame, x, y);
    }
}

} // namespace zelk::gfx
