/*
 * Script commands that take a source frame, a destination frame and coordinates, and hand them to
 * the geometric copy operations: zoomCopy, smoothZoomCopy, mosaicCopy, rotateCopy, triangleCopy
 * and trapezoidCopy. Every handler reads all of its arguments first. It then checks the source
 * frame and then the destination frame, and returns without drawing if either check fails. zcopy
 * and hzcopy read the same ten integers and differ only in the operation, so both go through
 * runScaledCopy with a function pointer. registerGeometricCommands makes the handlers reachable by
 * command code.
 */
#include "gfx/frame/frame_table.h"
#include "gfx/geometric/geometric_ops.h"
#include "gfx/gfx_state.h"
#include "vm/interpreter.h"

#include <string_view>

namespace zelk::gfx {
namespace {

// The scaled copies share their arguments: dh, dw, dy, dx, dst, sh, sw, sy, sx, src.
using ScaledCopy = void (*)(Runtime&, Frame&, int32_t, int32_t, int32_t, int32_t, const Frame&,
                            int32_t, int32_t, int32_t, int32_t);

void runScaledCopy(Runtime& rt, ScriptTask& task, ScaledCopy copy, std::string_view sourceLabel,
                   std::string_view destLabel) {
    // Each declarator's initializer is sequenced before the next one, so the arguments are read
    // exactly in the listed order.
    const int32_t dh = ngetint(rt, task), dw = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const int32_t sh = ngetint(rt, task), sw = ngetint(rt, task);
    const int32_t sy = ngetint(rt, task), sx = ngetint(rt, task), src = ngetint(rt, task);
    // The source is checked first. When that check fails, the destination is never checked, and
    // the label tells which side was invalid.
    Frame* from = frameCheck(rt, task, src, sourceLabel);
    if (!from) return;
    Frame* to = frameCheck(rt, task, dst, destLabel);
    if (!to) return;
    // The read order is regrouped into the destination frame and rectangle, then the source frame
    // and rectangle, with x before y and width before height.
    copy(rt, *to, dx, dy, dw, dh, *from, sx, sy, sw, sh);
}

void cmdZcopy(Runtime& rt, ScriptTask& task) {
    runScaledCopy(rt, task, zoomCopy, "zcopy(sour)", "zcopy(dest)");
}

void cmdHzcopy(Runtime& rt, ScriptTask& task) {
    runScaledCopy(rt, task, smoothZoomCopy, "hzcopy(sour)", "hzcopy(dest)");
}

// mozcopy: kind, size, h, w, dy, dx, dst, sy, sx, src.
void cmdMozcopy(Runtime& rt, ScriptTask& task) {
    const int32_t kind = ngetint(rt, task), size = ngetint(rt, task);
    const int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const int32_t sy = ngetint(rt, task), sx = ngetint(rt, task), src = ngetint(rt, task);
    Frame* from = frameCheck(rt, task, src, "mozcopy(sour)");
    if (!from) return;
    Frame* to = frameCheck(rt, task, dst, "mozcopy(dest)");
    if (!to) return;
    // Unlike the scaled copies, mosaicCopy takes the source first and a single w and h for both
    // rectangles; size and kind are passed on exactly as read.
    mosaicCopy(rt, *from, sx, sy, *to, dx, dy, w, h, size, kind);
}

// copyrot: angle (real), dh, dw, dy, dx, dst, by, bx, ay, ax (reals), src.
void cmdCopyrot(Runtime& rt, ScriptTask& task) {
    // The angle and the two points ax/ay and bx/by are reals, while the destination rectangle and
    // both frame numbers are integers.
    const float angle = ngetreal(rt, task);
    const int32_t dh = ngetint(rt, task), dw = ngetint(rt, task);
    const int32_t dy = ngetint(rt, task), dx = ngetint(rt, task), dst = ngetint(rt, task);
    const float by = ngetreal(rt, task), bx = ngetreal(rt, task);
    const float ay = ngetreal(rt, task), ax = ngetreal(rt, task);
    const int32_t src = ngetint(rt, task);
    Frame* from = frameCheck(rt, task, src, "copyrot(sour)");
    if (!from) return;
    Frame* to = frameCheck(rt, task, dst, "copyrot(dest)");
    if (!to) return;
    rotateCopy(rt, *from, ax, ay, bx, by, *to, dx, dy, dw, dh, angle);
}

// copytrans: y3, x3, y2, x2, y1, x1 (reals), dst, ty3, tx3, ty2, tx2, ty1, tx1 (reals), src.
void cmdCopytrans(Runtime& rt, ScriptTask& task) {
    TexturedTriangle t{};
    // The comma operator sequences each pair, so y3 is read before x3 and the whole list keeps its
    // listed order.
    t.y3 = ngetreal(rt, task), t.x3 = ngetreal(rt, task);
    t.y2 = ngetreal(rt, task), t.x2 = ngetreal(rt, task);
    t.y1 = ngetreal(rt, task), t.x1 = ngetreal(rt, task);
    const int32_t dst = ngetint(rt, task);
    t.ty3 = ngetreal(rt, task), t.tx3 = ngetreal(rt, task);
    t.ty2 = ngetreal(rt, task), t.tx2 = ngetreal(rt, task);
    t.ty1 = ngetreal(rt, task), t.tx1 = ngetreal(rt, task);
    const int32_t src = ngetint(rt, task);
    Frame* from = frameCheck(rt, task, src, "copytrans(sour)");
    if (!from) return;
    Frame* to = frameCheck(rt, task, dst, "copytrans(dest)");
    if (!to) return;
    // t holds all twelve reals read above, so only the two frames are passed besides it.
    triangleCopy(rt, *to, *from, t);
}

// copytrape: y4, x4, y3, x3, y2, x2, y1, x1 (reals), dst, sy2, sx2, sy1, sx1, src.
void cmdCopytrape(Runtime& rt, ScriptTask& task) {
    Quad q{};
    q.y4 = ngetreal(rt, task), q.x4 = ngetreal(rt, task);
    q.y3 = ngetreal(rt, task), q.x3 = ngetreal(rt, task);
    q.y2 = ngetreal(rt, task), q.x2 = ngetreal(rt, task);
    q.y1 = ngetreal(rt, task), q.x1 = ngetreal(rt, task);
    const int32_t dst = ngetint(rt, task);
    // The source side is given by two integer corners, while the destination quadrilateral q uses
    // four real corners.
    const int32_t sy2 = ngetint(rt, task), sx2 = ngetint(rt, task);
    const int32_t sy1 = ngetint(rt, task), sx1 = ngetint(rt, task);
    const int32_t src = ngetint(rt, task);
    Frame* from = frameCheck(rt, task, src, "copytrape(sour)");
    if (!from) return;
    Frame* to = frameCheck(rt, task, dst, "copytrape(dest)");
    if (!to) return;
    trapezoidCopy(rt, *from, sx1, sy1, sx2, sy2, *to, q);
}

} // namespace

// Binds each geometric command code to its handler.
void registerGeometricCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_zcopy), cmdZcopy);
    table.set(static_cast<int32_t>(Cmd::c_hzcopy), cmdHzcopy);
    table.set(static_cast<int32_t>(Cmd::c_mozcopy), cmdMozcopy);
    table.set(static_cast<int32_t>(Cmd::c_copyrot), cmdCopyrot);
    table.set(static_cast<int32_t>(Cmd::c_copytrans), cmdCopytrans);
    table.set(static_cast<int32_t>(Cmd::c_copytrape), cmdCopytrape);
}

} // namespace zelk::gfx
