#include "gfx/frame/frame_table.h"
#include "gfx/gfx_state.h"
#include "gfx/transition/transition_ops.h"
#include "vm/interpreter.h"

namespace zelk::gfx {
namespace {

// shufull: hi, lo, colour, h, w, y, x, frame.
void cmdShufull(Runtime& rt, ScriptTask& task) {
    const int32_t hi = ngetint(rt, task), lo = ngetint(rt, task);
    const auto colour = static_cast<uint32_t>(ngetint(rt, task));
    const int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    const int32_t y = ngetint(rt, task), x = ngetint(rt, task);
    const int32_t frame = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, frame, "shufull");
    if (!f) return;
    dissolveFill(rt, *f, x, y, w, h, colour, lo, hi);
}

// shucopy: hi, lo, h, w, dy, dx, dst, sy, sx, src.
void cmdShucopy(Runtime& rt, ScriptTask& task) {
    const int32_t hi = ngetint(rt, task), lo = ngetint(rt, task);
    const int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const int32_t sy = ngetint(rt, task), sx = ngetint(rt, task), src = ngetint(rt, task);
    Frame* from = frameCheck(rt, task, src, "shucopy(sour)");
    if (!from) return;
    Frame* to = frameCheck(rt, task, dst, "shucopy(dest)");
    if (!to) return;
    dissolveCopy(rt, *from, sx, sy, *to, dx, dy, w, h, lo, hi);
}

// acmcopy: gain, shift, base, h, w, dy, dx, dst, my, mx, mask, y2, x2, src2, y1, x1, src1.
// The mask frame is not checked: a number that names no frame draws nothing.
void cmdAcmcopy(Runtime& rt, ScriptTask& task) {
    const int32_t gain = ngetint(rt, task), shift = ngetint(rt, task), base = ngetint(rt, task);
    const int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const int32_t my = ngetint(rt, task), mx = ngetint(rt, task), mask = ngetint(rt, task);
    const int32_t y2 = ngetint(rt, task), x2 = ngetint(rt, task), src2 = ngetint(rt, task);
    const int32_t y1 = ngetint(rt, task), x1 = ngetint(rt, task), src1 = ngetint(rt, task);
    Frame* a = frameCheck(rt, task, src1, "acmcopy(sour1)");
    if (!a) return;
    Frame* b = frameCheck(rt, task, src2, "acmcopy(sour2)");
    if (!b) return;
    Frame* to = frameCheck(rt, task, dst, "acmcopy(dest)");
    if (!to) return;
    maskFade(rt, *a, x1, y1, *b, x2, y2, frameAt(rt, mask), mx, my, *to, dx, dy, w, h, base, shift,
             gain);
}

// modcopy: strength, h, w, dy, dx, dst, my, mx, map, sy, sx, src.
void cmdModcopy(Runtime& rt, ScriptTask& task) {
    const int32_t strength = ngetint(rt, task);
    const int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const int32_t my = ngetint(rt, task), mx = ngetint(rt, task), map = ngetint(rt, task);
    const int32_t sy = ngetint(rt, task), sx = ngetint(rt, task), src = ngetint(rt, task);
    Frame* from = frameCheck(rt, task, src, "modcopy(sour1)");
    if (!from) return;
    Frame* shifts = frameCheck(rt, task, map, "modcopy(sour2)");
    if (!shifts) return;
    Frame* to = frameCheck(rt, task, dst, "modcopy(dest)");
    if (!to) return;
    displaceCopy(rt, *from, sx, sy, *shifts, mx, my, *to, dx, dy, w, h, strength);
}

// pscopydiv: opacity, h, w, dy, dx, dst, y2, x2, src2, y1, x1, src1.
void cmdPscopydiv(Runtime& rt, ScriptTask& task) {
    const int32_t opacity = ngetint(rt, task);
    const int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const int32_t y2 = ngetint(rt, task), x2 = ngetint(rt, task), src2 = ngetint(rt, task);
    const int32_t y1 = ngetint(rt, task), x1 = ngetint(rt, task), src1 = ngetint(rt, task);
    Frame* base = frameCheck(rt, task, src1, "pscopydiv(sour1)");
    if (!base) return;
    Frame* layer = frameCheck(rt, task, src2, "pscopydiv(sour2)");
    if (!layer) return;
    Frame* to = frameCheck(rt, task, dst, "pscopydiv(dest)");
    if (!to) return;
    divideBlend(rt, *base, x1, y1, *layer, x2, y2, *to, dx, dy, w, h, opacity);
}

} // namespace

void registerTransitionCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_shufull), cmdShufull);
    table.set(static_cast<int32_t>(Cmd::c_shucopy), cmdShucopy);
    table.set(static_cast<int32_t>(Cmd::c_acmcopy), cmdAcmcopy);
    table.set(static_cast<int32_t>(Cmd::c_modcopy), cmdModcopy);
    table.set(static_cast<int32_t>(Cmd::c_pscopydiv), cmdPscopydiv);
}

} // namespace zelk::gfx
