#pragma once
#include "gfx/frame/frame.h"
#include "vm/runtime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace zelk::gfx {

// What `print` and `print2` hand to the glyph renderer.
struct DrawTextRequest {
    int32_t mode;
    int32_t frame;
    int32_t x, y;
    std::string_view text; // cp932
    uint32_t colour;
    uint32_t outlineColour;
    int32_t background;
    int32_t cellWidth, cellHeight;
};

// Everything of the frames-and-drawing subsystem that lives for a run: the frame
// table and the tables built once at start-up.
struct GfxState : SubsystemState {
    std::array<std::unique_ptr<Frame>, kFrameSlots> frames;

    std::array<uint8_t, 1024> sqrtTable{};   // integer square root of 64 * i
    std::array<int32_t, 256> shuffleTable{}; // permutation of 0-255 for the dissolves

    // Use the SIMD forms of the pixel operations (identical results to the scalar
    // forms).  Chosen once when the subsystem is attached (rows::usePixelForms): on
    // when the processor has SSE2, unless the environment variable ZELK_NO_SIMD is set
    // to a non-empty value other than "0" or ZELK_SIMD is "scalar".
    bool fastPixelOps = false;
    // With fastPixelOps: use the AVX2 forms where the processor has AVX2 (again the
    // same results), else the SSE2 forms.  ZELK_SIMD=sse2 keeps to SSE2.
    bool avx2PixelOps = false;
    // With avx2PixelOps: use the AVX-512 forms where the processor has AVX-512 F and BW
    // and one exists.  ZELK_SIMD=avx2 keeps to AVX2.
    bool avx512PixelOps = false;

    // Told about every changed frame point (the sprite layer grows the screen's dirty
    // rectangle from it).  Not set while no screen exists.
    void (*frameChanged)(Runtime& rt, const Frame& frame, int32_t x, int32_t y) = nullptr;

    // Reads a whole data file by its cp932 name (with extension) into `bytes` and
    // returns its size, or 0 or less when it cannot be read.  Set by whoever attaches
    // the data-file layer; while unset every picture counts as missing.
    std::function<int64_t(std::string_view nameCp932, std::vector<uint8_t>& bytes)> loadFile;

    // The sprite table's counts for `framesize` -3: sprite slots, sprites in use,
    // sprites that show a frame.  Returns false (answer -1) while no sprite table exists.
    std::function<bool(Runtime& rt, std::array<int32_t, 3>& counts)> spriteCounts;

    // Draws text into a frame (the glyph renderer).  While unset, text drawn into a
    // frame draws nothing.
    std::function<void(Runtime& rt, ScriptTask& task, const DrawTextRequest& request)> drawText;

    // Releases a device texture made by the compositor (frame destruction).
    std::function<void(Runtime& rt, Frame& frame)> releaseTexture;

    // The blend table of keyed copies: entry (a, k) = a * (k - 256) / 255, truncated
    // toward zero, at a * 512 + k.  Empty until the first copy that needs it.
    std::vector<int32_t> blendTable;
};

// The runtime's gfx state; attachGfx must have run.
inline GfxState& gfxState(Runtime& rt) {
    return static_cast<GfxState&>(*rt.gfx);
}

// The frame in a slot, or nullptr (slot out of range or empty).
inline Frame* frameAt(Runtime& rt, int32_t slot) {
    if (slot < 0 || slot >= kFrameSlots || !rt.gfx) return nullptr;
    return gfxState(rt).frames[static_cast<size_t>(slot)].get();
}

// Creates the gfx state, builds the start-up tables, registers the frame and drawing
// commands and the frame part of the shut-down.
void attachGfx(Runtime& rt);

// Command registration of each family of gfx commands (called by attachGfx).
void registerFrameCommands(CommandTable& table);      // frames and bitmaps
void registerDrawCommands(CommandTable& table);       // pixels, lines, fills, text
void registerCopyCommands(CommandTable& table);       // copies and blends
void registerGeometricCommands(CommandTable& table);  // zoom, mosaic, rotation, mappings
void registerTransitionCommands(CommandTable& table); // dissolves, masks, divide blends

// Marks the frame changed and reports the point to the compositor.
inline void markFrameChanged(Runtime& rt, Frame& frame, int32_t x, int32_t y) {
    frame.changed = 1;
    if (rt.gfx) {
        auto& g = gfxState(rt);
        if (g.frameChanged) g.frameChanged(rt, frame, x, y);
    }
}

} // namespace zelk::gfx
