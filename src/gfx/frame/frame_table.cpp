/*
 * Manages the frame slot table: checking a script's frame number, finding free slots, building and
 * destroying frames, and dropping device textures. A frame carries a busy flag while it is being
 * built, and lookups and destruction wait on it by pumping window messages. Textures are released
 * through the state's releaseTexture callback, when one is set, before a frame's storage goes.
 */
#include "gfx/frame/frame_table.h"

#include "vm/errors.h"
#include "vm/messages.h"

namespace zelk::gfx {

Frame* frameCheck(Runtime& rt, ScriptTask& task, int32_t number, std::string_view label) {
    // The range test comes first, so frameAt only ever sees a number in 0-8191.
    if (number < 0 || number >= kFrameSlots) {
        scriptError(rt, task, sj("無効なフレームです"), label);
        return nullptr;
    }
    Frame* f = frameAt(rt, number);
    if (!f) {
        scriptError(rt, task, sj("破棄されたフレームです"), label);
        return nullptr;
    }
    waitWhileBusy(rt, *f);
    return f;
}

void waitWhileBusy(Runtime& rt, Frame& frame) {
    // Frames are built on the main thread, so this only loops while a construction
    // further up the stack (a window message handled during it) is unfinished.
    while (frame.busy && rt.quitFlag == 0)
        rt.platform.ui->pumpMessages();
}

int32_t lowestFreeSlot(const GfxState& g) {
    for (int32_t i = 0; i < kFrameSlots; ++i)
        if (!g.frames[static_cast<size_t>(i)]) return i;
    return -1;
}

int32_t liveFrameCount(const GfxState& g) {
    int32_t n = 0;
    for (const auto& f : g.frames)
        if (f) ++n;
    return n;
}

std::unique_ptr<Frame> constructFrame(const Runtime& rt, int32_t width, int32_t height,
                                      int32_t depth, int32_t mode) {
    if (depth == 0) depth = 32;
    auto f = std::make_unique<Frame>();
    // Busy stays set until the frame is complete; if allocation fails, the function returns before
    // clearing it and the frame is destroyed with the unique_ptr.
    f->busy = 1;
    f->hasAlpha = mode == 2 && depth == 32 ? 1 : 0;
    // Acceleration mode 2 needs useDirectX, and for mode 2 it also needs a depth of at least 24
    // and useDirect3D.
    f->accelerationMode =
        rt.env.useDirectX != 0 && (mode != 2 || (depth >= 24 && rt.env.useDirect3D != 0)) ? 2 : 0;
    // Zero-filled storage is the construction fill: black with alpha 0, or index 0.
    if (!allocateFrameStorage(*f, width, height, depth)) return nullptr;
    f->palette = defaultPalette();
    // Setting changed makes the compositor pick up the new frame.
    f->changed = 1;
    f->busy = 0;
    return f;
}

void destroyFrame(Runtime& rt, int32_t slot) {
    auto& g = gfxState(rt);
    auto& entry = g.frames[static_cast<size_t>(slot)];
    if (!entry) return;
    waitWhileBusy(rt, *entry);
    if (entry->texture && g.releaseTexture) g.releaseTexture(rt, *entry);
    entry->texture = nullptr;
    entry.reset();
}

void releaseAllFrames(Runtime& rt) {
    if (!rt.gfx) return;
    for (int32_t i = 0; i < kFrameSlots; ++i)
        destroyFrame(rt, i);
}

void dropTextures(Runtime& rt) {
    if (!rt.gfx) return;
    auto& g = gfxState(rt);
    for (auto& f : g.frames) {
        if (!f) continue;
        if (f->texture && g.releaseTexture) g.releaseTexture(rt, *f);
        f->texture = nullptr;
        f->changed = 1;
    }
}

} // namespace zelk::gfx
