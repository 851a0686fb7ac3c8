// Drawing commands: pset, point, line, full, fulla, clip, capture, drawblock, print,
// print2.

#include "gfx/draw/capture_block.h"
#include "gfx/draw/draw_ops.h"
#include "gfx/frame/frame_table.h"
#include "gfx/frame/pixel.h"
#include "vm/errors.h"
#include "vm/format.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

#include <algorithm>
#include <string>

namespace zelk::gfx {
namespace {

constexpr size_t kWindowTitleBytes = 1023; // the title buffer holds 1024 with the NUL

uint32_t colourArg(Runtime& rt, ScriptTask& task) {
    return static_cast<uint32_t>(ngetint(rt, task));
}

void cmdPset(Runtime& rt, ScriptTask& task) {
    uint32_t colour = colourArg(rt, task);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, ngetint(rt, task), "pset");
    if (f) psetPixel(rt, *f, x, y, colour);
}

void cmdPoint(Runtime& rt, ScriptTask& task) {
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, ngetint(rt, task), "point");
    if (f) pushInt(rt, task, readPixel(*f, x, y));
}

void cmdLine(Runtime& rt, ScriptTask& task) {
    uint32_t colour = colourArg(rt, task);
    int32_t y2 = ngetint(rt, task);
    int32_t x2 = ngetint(rt, task);
    int32_t y1 = ngetint(rt, task);
    int32_t x1 = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, ngetint(rt, task), "line");
    if (f) drawLine(rt, *f, x1, y1, x2, y2, colour);
}

template <void (*Fill)(Runtime&, Frame&, int32_t, int32_t, int32_t, int32_t, uint32_t)>
void fillCommand(Runtime& rt, ScriptTask& task, std::string_view label) {
    uint32_t colour = colourArg(rt, task);
    int32_t h = ngetint(rt, task);
    int32_t w = ngetint(rt, task);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, ngetint(rt, task), label);
    if (f) Fill(rt, *f, x, y, w, h, colour);
}
void cmdFull(Runtime& rt, ScriptTask& task) {
    fillCommand<fillRect>(rt, task, "full");
}
void cmdFulla(Runtime& rt, ScriptTask& task) {
    fillCommand<fillBlend>(rt, task, "fulla");
}

void cmdClip(Runtime& rt, ScriptTask& task) {
    int32_t selector = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, ngetint(rt, task), "clip");
    if (!f) return;
    ContentBounds b = contentBounds(*f);
    switch (selector) {
    case 0:
        pushInt(rt, task, b.minX);
        break;
    case 1:
        pushInt(rt, task, b.minY);
        break;
    case 2:
        pushInt(rt, task, b.maxX);
        break;
    case 3:
        pushInt(rt, task, b.maxY);
        break;
    case 4: {
        Variable* v = ngetbody(rt, task);
        if (!v) return;
        rt.store.reshapeEmpty(*v, 4);
        const int32_t values[4] = {b.minX, b.minY, b.maxX, b.maxY};
        for (int i = 0; i < 4; ++i)
            v->slots[i] = makeInt(rt, values[i]);
        break;
    }
    default:
        pushInt(rt, task, -1);
        break;
    }
}

// Command 0x224: a rows x columns grid of points sampled from the frame, as a string
// of little-endian 32-bit values with alpha 0xFF.  Sizes of 0 or less, or a grid too
// large for a string, give an empty string.
void cmdCapture(Runtime& rt, ScriptTask& task) {
    int32_t rows = ngetint(rt, task);
    int32_t columns = ngetint(rt, task);
    int32_t h = ngetint(rt, task);
    int32_t w = ngetint(rt, task);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    Frame* f = frameCheck(rt, task, ngetint(rt, task), "capture");
    if (!f) return;
    // Each factor is checked before the product is formed: rows x columns of two
    // 31-bit numbers, times 4, would not fit in 64 bits.
    constexpr int64_t kMaxBytes = int64_t(1) << 28;
    if (rows <= 0 || columns <= 0 || rows > kMaxBytes / 4 || columns > kMaxBytes / 4 / rows) {
        pushString(rt, task, {});
        return;
    }
    const int64_t bytes = int64_t(rows) * columns * 4;
    rt.memory.require(static_cast<uint64_t>(bytes));
    std::string data(static_cast<size_t>(bytes), '\0');
    captureGrid(*f, x, y, w, h, rows, columns, data.data());
    pushString(rt, task, data);
}

// Command 0x225: draws a captured block scaled to w x h by nearest sampling.  Colours
// whose four bytes lie beyond the string's bytes, and points outside the frame, are
// skipped.
void cmdDrawBlock(Runtime& rt, ScriptTask& task) {
    int32_t h = ngetint(rt, task);
    int32_t w = ngetint(rt, task);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    int32_t number = ngetint(rt, task);
    int32_t rows = ngetint(rt, task);
    int32_t columns = ngetint(rt, task);
    Value* data = ngetvar(rt, task);
    Frame* f = frameCheck(rt, task, number, "drawblock");
    if (f && data && data->kind == kString && data->s)
        drawBlock(rt, *f, x, y, w, h, rows, columns,
                  reinterpret_cast<const uint8_t*>(data->s->data), data->s->length);
    releaseValue(rt, data);
}

// The text print and print2 show for a Value.
std::string printText(const Value* v) {
    if (!v) return sj("未使用変数");
    switch (v->kind) {
    case kVoid:
        return "VOID";
    case kInt:
        return format("%d", v->i);
    case kReal:
        return format("%f", static_cast<double>(v->f));
    default:
        return formatValue(v); // strings, and the forms templates show for the rest
    }
}

// The longest prefix of at most `limit` bytes that does not end inside a double-byte
// cp932 character.
size_t cp932Prefix(std::string_view text, size_t limit) {
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        size_t step = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return std::min(i, text.size());
}

void setWindowTitle(Runtime& rt, std::string_view text) {
    rt.windowTitle.assign(text.substr(0, cp932Prefix(text, kWindowTitleBytes)));
    rt.platform.ui->setWindowTitle(rt.windowTitle);
}

// The end both print commands share: the title, a message, or text in a frame.
void printTo(Runtime& rt, ScriptTask& task, int32_t number, const std::string& text,
             const DrawTextRequest& request, bool asWarning, std::string_view label) {
    if (number == -2) {
        setWindowTitle(rt, text);
    } else if (number == -1) {
        if (asWarning)
            scriptWarning(rt, task, text, sj("情報"), TextOrigin::Script);
        else
            reportMessage(rt, sj("情報"), text, TextOrigin::Script);
    } else {
        Frame* f = frameCheck(rt, task, number, label);
        auto& g = gfxState(rt);
        if (f && g.drawText) g.drawText(rt, task, request);
    }
}

void cmdPrint(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    std::string text = printText(v);
    releaseValue(rt, v);
    int32_t style = ngetint(rt, task);
    uint32_t colour = colourArg(rt, task);
    int32_t height = ngetint(rt, task);
    int32_t width = ngetint(rt, task);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    int32_t number = ngetint(rt, task);
    DrawTextRequest r{0, number, x, y, text, colour, 0, 0, width, height};
    switch (style) {
    case 0x00FF00:
        r.mode = -1, r.outlineColour = 0xFFFFFFFFu, r.background = 0;
        break;
    case 0xFF0000:
        r.mode = 0, r.outlineColour = 0xFFFFFFFFu, r.background = 0;
        break;
    case 0x0000FF:
        r.mode = 0, r.outlineColour = 0xFFFFFFFFu, r.background = -1;
        break;
    default:
        r.mode = static_cast<int32_t>(0xEAE00400u);
        r.outlineColour = static_cast<uint32_t>(style);
        r.background = 0;
        break;
    }
    printTo(rt, task, number, text, r, false, "print");
}

void cmdPrint2(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    std::string text = printText(v);
    releaseValue(rt, v);
    int32_t mode = ngetint(rt, task);
    int32_t background = ngetint(rt, task);
    uint32_t outline = colourArg(rt, task);
    uint32_t colour = colourArg(rt, task);
    int32_t height = ngetint(rt, task);
    int32_t width = ngetint(rt, task);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    int32_t number = ngetint(rt, task);
    DrawTextRequest r{mode, number, x, y, text, colour, outline, background, width, height};
    printTo(rt, task, number, text, r, true, "print2");
}

} // namespace

void registerDrawCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_pset), cmdPset);
    table.set(static_cast<int32_t>(Cmd::c_point), cmdPoint);
    table.set(static_cast<int32_t>(Cmd::c_line), cmdLine);
    table.set(static_cast<int32_t>(Cmd::c_full), cmdFull);
    table.set(static_cast<int32_t>(Cmd::c_fulla), cmdFulla);
    table.set(static_cast<int32_t>(Cmd::c_clip), cmdClip);
    table.set(static_cast<int32_t>(Cmd::c_capture), cmdCapture);
    table.set(static_cast<int32_t>(Cmd::c_drawblock), cmdDrawBlock);
    table.set(static_cast<int32_t>(Cmd::c_print), cmdPrint);
    table.set(static_cast<int32_t>(Cmd::c_print2), cmdPrint2);
}

} // namespace zelk::gfx
