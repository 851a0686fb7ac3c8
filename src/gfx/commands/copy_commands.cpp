// Copy and blend commands: copy, ccopy, blendcopy, acopy, gcopy, ncopy, hqcopy, cnvcopy.

#include "gfx/copy/copy_ops.h"
#include "gfx/frame/frame_table.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

namespace zelk::gfx {
namespace {

// The arguments every two-frame copy pops after its own leading ones:
// h, w, dy, dx, dst, sy, sx, src (pop order).
struct TwoFrameArgs {
    // Fields are in pop order; all copy commands but acopy and hqcopy use this layout.
    int32_t h, w, dy, dx, dst, sy, sx, src;
};

// Each call pops one argument, so the field assignments must stay in this order.
TwoFrameArgs popTwoFrameArgs(Runtime& rt, ScriptTask& task) {
    TwoFrameArgs a{};
    a.h = ngetint(rt, task);
    a.w = ngetint(rt, task);
    a.dy = ngetint(rt, task);
    a.dx = ngetint(rt, task);
    a.dst = ngetint(rt, task);
    a.sy = ngetint(rt, task);
    a.sx = ngetint(rt, task);
    a.src = ngetint(rt, task);
    return a;
}

// Checks source then destination; false after a frame error.
bool checkFrames(Runtime& rt, ScriptTask& task, int32_t src, int32_t dst, std::string_view srcLabel,
                 std::string_view dstLabel, Frame*& s, Frame*& d) {
    // The source is checked first, so when both frames are bad only the source error is reported.
    s = frameCheck(rt, task, src, srcLabel);
    if (!s) return false;
    d = frameCheck(rt, task, dst, dstLabel);
    return d != nullptr;
}

// Plain rectangle copy of w x h from the source at (sx, sy) to the destination at (dx, dy).
void cmdCopy(Runtime& rt, ScriptTask& task) {
    TwoFrameArgs a = popTwoFrameArgs(rt, task);
    Frame *s, *d;
    if (checkFrames(rt, task, a.src, a.dst, "copy(sour)", "copy(dist)", s, d))
        copyRect(rt, *s, a.sx, a.sy, *d, a.dx, a.dy, a.w, a.h);
}

void cmdCcopy(Runtime& rt, ScriptTask& task) {
    TwoFrameArgs a = popTwoFrameArgs(rt, task);
    Frame *s, *d;
    if (checkFrames(rt, task, a.src, a.dst, "ccopy(sour)", "ccopy(dist)", s, d))
        keyCopy(rt, *s, a.sx, a.sy, *d, a.dx, a.dy, a.w, a.h);
}

// The weight comes off the stack before the shared frame arguments.
void cmdBlendcopy(Runtime& rt, ScriptTask& task) {
    int32_t weight = ngetint(rt, task);
    TwoFrameArgs a = popTwoFrameArgs(rt, task);
    Frame *s, *d;
    // The destination is both output and first input at the same position, so the source is
    // blended over the destination's own pixels in place.
    if (checkFrames(rt, task, a.src, a.dst, "blendcopy(sour)", "blendcopy(dist)", s, d))
        crossFade(rt, *d, a.dx, a.dy, *d, a.dx, a.dy, *s, a.sx, a.sy, a.w, a.h, weight);
}

// Two sources blended into a third frame; all twelve arguments are popped before any frame is
// checked.
void cmdAcopy(Runtime& rt, ScriptTask& task) {
    int32_t weight = ngetint(rt, task);
    int32_t h = ngetint(rt, task);
    int32_t w = ngetint(rt, task);
    int32_t dy = ngetint(rt, task);
    int32_t dx = ngetint(rt, task);
    int32_t dst = ngetint(rt, task);
    int32_t y2 = ngetint(rt, task);
    int32_t x2 = ngetint(rt, task);
    int32_t src2 = ngetint(rt, task);
    int32_t y1 = ngetint(rt, task);
    int32_t x1 = ngetint(rt, task);
    int32_t src1 = ngetint(rt, task);
    // Frames are checked in the order sour1, sour2, dest, and the first failure ends the command.
    Frame* s1 = frameCheck(rt, task, src1, "acopy(sour1)");
    if (!s1) return;
    Frame* s2 = frameCheck(rt, task, src2, "acopy(sour2)");
    if (!s2) return;
    Frame* d = frameCheck(rt, task, dst, "acopy(dest)");
    if (!d) return;
    crossFade(rt, *d, dx, dy, *s1, x1, y1, *s2, x2, y2, w, h, weight);
}

void cmdGcopy(Runtime& rt, ScriptTask& task) {
    // The tint's bits are kept as read, so negative integers become large colour values.
    auto tint = static_cast<uint32_t>(ngetint(rt, task));
    TwoFrameArgs a = popTwoFrameArgs(rt, task);
    Frame *s, *d;
    if (checkFrames(rt, task, a.src, a.dst, "gcopy(sour)", "gcopy(dist)", s, d))
        tintCopy(rt, *s, a.sx, a.sy, *d, a.dx, a.dy, a.w, a.h, tint);
}

void cmdNcopy(Runtime& rt, ScriptTask& task) {
    TwoFrameArgs a = popTwoFrameArgs(rt, task);
    Frame *s, *d;
    if (checkFrames(rt, task, a.src, a.dst, "ncopy(sour)", "ncopy(dist)", s, d))
        invertCopy(rt, *s, a.sx, a.sy, *d, a.dx, a.dy, a.w, a.h);
}

// The gamma and the source coordinates are popped as reals so the source position may fall between
// pixels.
void cmdHqcopy(Runtime& rt, ScriptTask& task) {
    float gamma = ngetreal(rt, task);
    int32_t h = ngetint(rt, task);
    int32_t w = ngetint(rt, task);
    int32_t dy = ngetint(rt, task);
    int32_t dx = ngetint(rt, task);
    int32_t dst = ngetint(rt, task);
    float sy = ngetreal(rt, task);
    float sx = ngetreal(rt, task);
    int32_t src = ngetint(rt, task);
    Frame *s, *d;
    if (checkFrames(rt, task, src, dst, "hqcopy(sour)", "hqcopy(dist)", s, d))
        subpixelCopy(rt, *s, sx, sy, *d, dx, dy, w, h, gamma);
}

// The conversion table: an array variable of exactly 256 elements, read as integers
// (reals truncated, strings as atoi does, empty elements 0).
bool readConversionTable(Runtime& rt, ScriptTask& task, std::array<uint32_t, 256>& table) {
    Variable* v = ngetbody(rt, task);
    if (!v) return false;
    // A scalar is refused even if its slots happen to number 256; the message then reports its
    // element count as 1.
    if (v->dim0 == 0 || v->slotCount != 256) {
        scriptError(
            rt, task,
            format(sj("変換テーブルは要素数256の配列でなければなりません(要素数%u)").c_str(),
                   v->dim0 == 0 ? 1u : v->slotCount),
            "cnvcopy");
        return false;
    }
    for (size_t i = 0; i < 256; ++i) {
        const Value* e = v->slots[i];
        int32_t n = 0;
        if (e && e->kind == kInt)
            n = e->i;
        else if (e && e->kind == kReal)
            n = static_cast<int32_t>(e->f);
        else if (e && e->kind == kString && e->s)
            n = toIntLikeAtoi(e->s->text());
        // Negative entries keep their bits, so -1 becomes 0xFFFFFFFF.
        table[i] = static_cast<uint32_t>(n);
    }
    return true;
}

// The table variable is popped before the frame and rectangle arguments.
void cmdCnvcopy(Runtime& rt, ScriptTask& task) {
    std::array<uint32_t, 256> table{};
    // A rejected table ends the command before any frame argument is popped.
    if (!readConversionTable(rt, task, table)) return;
    TwoFrameArgs a = popTwoFrameArgs(rt, task);
    Frame *s, *d;
    if (checkFrames(rt, task, a.src, a.dst, "cnvcopy(sour)", "cnvcopy(dest)", s, d))
        indexCopy(rt, *s, a.sx, a.sy, *d, a.dx, a.dy, a.w, a.h, table);
}

} // namespace

// Binds each copy command number to its handler in the command table.
void registerCopyCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_copy), cmdCopy);
    table.set(static_cast<int32_t>(Cmd::c_ccopy), cmdCcopy);
    table.set(static_cast<int32_t>(Cmd::c_blendcopy), cmdBlendcopy);
    table.set(static_cast<int32_t>(Cmd::c_acopy), cmdAcopy);
    table.set(static_cast<int32_t>(Cmd::c_gcopy), cmdGcopy);
    table.set(static_cast<int32_t>(Cmd::c_ncopy), cmdNcopy);
    table.set(static_cast<int32_t>(Cmd::c_hqcopy), cmdHqcopy);
    table.set(static_cast<int32_t>(Cmd::c_cnvcopy), cmdCnvcopy);
}

} // namespace zelk::gfx
