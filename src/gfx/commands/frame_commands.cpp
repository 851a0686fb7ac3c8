// Frame commands: frame, bmpload, killframe, framezero, framesize.

#include "gfx/draw/picture_draw.h"
#include "gfx/frame/frame_table.h"
#include "picture/picture_file.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

#include <string>
#include <vector>

namespace zelk::gfx {
namespace {

using picture::PictureKind;
using picture::PictureSize;
using picture::pictureKind;
using picture::pictureSize;

// Puts a newly built frame into the lowest empty slot and returns the slot, or reports
// the fatal error (no free slot, or a size that cannot be allocated) and returns -1.
int32_t createFrame(Runtime& rt, ScriptTask& task, int32_t width, int32_t height, int32_t depth,
                    int32_t mode, std::string_view tableFullText, std::string_view label) {
    auto& g = gfxState(rt);
    // lowestFreeSlot gives a negative number when every slot is taken. The table-full message is
    // then reported, and nothing is charged or built.
    int32_t slot = lowestFreeSlot(g);
    if (slot < 0) {
        scriptError(rt, task, tableFullText, label);
        return -1;
    }
    // The storage counts against the memory budget; a refusal (MemoryRefused) comes
    // before anything is allocated.
    MemoryCharge charge;
    // A depth of 0 is sized as 32 bits, so a request with depth 0 is charged like a 32-bit frame
    // of the same width and height; a size of 0 or less charges nothing.
    const int64_t bytes = frameAllocationSize(width, height, depth == 0 ? 32 : depth);
    if (bytes > 0) charge = MemoryCharge(&rt.memory, static_cast<uint64_t>(bytes));
    auto f = constructFrame(rt, width, height, depth, mode);
    if (!f) {
        scriptError(rt, task,
                    format(sj("フレームを作成できない大きさです(幅%d,高さ%d,ビット数%d)").c_str(),
                           width, height, depth),
                    label);
        return -1;
    }
    // The frame keeps the charge. The slot is filled only after construction has succeeded, so a
    // failed request leaves the table as it was.
    f->charge = std::move(charge);
    g.frames[static_cast<size_t>(slot)] = std::move(f);
    return slot;
}

// The data file "<name>.bmp"; its size, 0 or less when it cannot be read.
int64_t loadPicture(Runtime& rt, const std::string& name, std::vector<uint8_t>& bytes) {
    auto& g = gfxState(rt);
    bytes.clear();
    // Without a loader hook, every file counts as unreadable.
    if (!g.loadFile) return 0;
    int64_t n = g.loadFile(name + ".bmp", bytes);
    // The loader's count is capped at the bytes actually in the vector, so later parsing of the
    // first n bytes stays inside it.
    if (n > static_cast<int64_t>(bytes.size())) n = static_cast<int64_t>(bytes.size());
    return n;
}

void cmdFrame(Runtime& rt, ScriptTask& task) {
    int32_t mode = ngetint(rt, task);
    int32_t depth = ngetint(rt, task);
    int32_t height = ngetint(rt, task);
    int32_t width = ngetint(rt, task);
    int32_t slot = createFrame(rt, task, width, height, depth, mode,
                               sj("フレーム枚数が最大数を越えました。"), "frame");
    // On failure nothing is pushed, since createFrame has already reported the error.
    if (slot >= 0) pushInt(rt, task, slot);
}

void cmdBmpload(Runtime& rt, ScriptTask& task) {
    int32_t mode = ngetint(rt, task);
    int32_t m2 = ngetint(rt, task);
    int32_t m1 = ngetint(rt, task);
    Value* nameValue = ngetvar(rt, task);
    std::string name;
    // A missing or non-string name leaves the name empty; the value is released right after its
    // text is copied.
    if (nameValue && nameValue->kind == kString && nameValue->s) name = nameValue->s->text();
    releaseValue(rt, nameValue);
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    int32_t number = ngetint(rt, task);
    // Stops before touching any frame if reading an argument raised a fatal error.
    if (rt.fatalRaised) return;

    std::vector<uint8_t> bytes;
    // A negative frame number asks for a new frame sized from the picture. Its slot is pushed as
    // the result, or -1 when the file cannot be read; drawing into an existing frame pushes
    // nothing.
    if (number < 0) {
        int64_t n = loadPicture(rt, name, bytes);
        if (n <= 0) {
            pushInt(rt, task, -1);
            return;
        }
        PictureSize size = pictureSize(bytes.data(), static_cast<size_t>(n));
        // Frames other than mode 2 take the screen image's depth, which is always 32.
        int32_t slot =
            mode == 2 ? createFrame(rt, task, size.width, size.height, size.depth, 2,
                                    sj("フレーム枚数が最大数を越えました"), "frame in bmpload")
                      : createFrame(rt, task, size.width, size.height, 32, mode,
                                    sj("フレーム枚数が最大数を越えました"), "frame in bmpload");
        if (slot < 0) return;
        pushInt(rt, task, slot);
        // The new slot then goes through the same path as a given frame, which reloads the file
        // (loadPicture clears the buffer first).
        number = slot;
    }

    Frame* f = frameCheck(rt, task, number, "bmpload");
    if (!f) return;
    f->hasAlpha = m1 == 0 && m2 == 0 ? 1 : 0;

    int64_t n = loadPicture(rt, name, bytes);
    if (n <= 0) {
        reportMessage(rt, sj("絵の読み込み"),
                      format(sj("ファイル「%s」の読み込みに失敗しました").c_str(),
                             escapeControlBytes(name).c_str()));
        return;
    }
    const auto size = static_cast<size_t>(n);
    // Kind Other draws nothing, yet the frame is still marked changed below.
    switch (pictureKind(bytes.data(), size)) {
    case PictureKind::Fd:
        decodeFd(rt, *f, x, y, bytes.data(), size, m1, m2);
        break;
    case PictureKind::Fe:
        decodeFe(rt, *f, x, y, bytes.data(), size, m1, m2);
        break;
    case PictureKind::Bitmap:
        decodeBmp(rt, *f, x, y, bytes.data(), size, m1, m2);
        break;
    case PictureKind::Other:
        break;
    }
    f->changed = 1;
}

void cmdKillframe(Runtime& rt, ScriptTask& task) {
    int32_t number = ngetint(rt, task);
    // Numbers outside the slot range are ignored without an error; only an in-range empty slot is
    // reported.
    if (number < 0 || number >= kFrameSlots) return;
    if (!frameAt(rt, number)) {
        scriptError(rt, task, sj("無効なフレーム番号です"), "killframe");
        return;
    }
    destroyFrame(rt, number);
}

void cmdFramezero(Runtime& rt, ScriptTask& task) {
    // The single argument is consumed and ignored; the result is always 0.
    ngetint(rt, task);
    pushInt(rt, task, 0);
}

void cmdFramesize(Runtime& rt, ScriptTask& task) {
    int32_t selector = ngetint(rt, task);
    int32_t number = ngetint(rt, task);
    auto& g = gfxState(rt);
    int32_t result = -1;
    // Number -2 asks about the table: selector 0 gives kFrameSlots, 1 gives the live frame count,
    // and anything else gives -1.
    if (number == -2) {
        if (selector == 0) result = kFrameSlots;
        if (selector == 1) result = liveFrameCount(g);
    } else if (number == -3) {
        std::array<int32_t, 3> counts{};
        if (selector >= 0 && selector < 3 && g.spriteCounts && g.spriteCounts(rt, counts))
            result = counts[static_cast<size_t>(selector)];
    } else {
        Frame* f = frameCheck(rt, task, number, "framesize");
        // An invalid frame pushes nothing. Selectors 0-3 give width, height, depth and
        // acceleration mode; any other selector gives -1.
        if (!f) return;
        switch (selector) {
        case 0:
            result = f->width;
            break;
        case 1:
            result = f->height;
            break;
        case 2:
            result = f->depth;
            break;
        case 3:
            result = f->accelerationMode;
            break;
        default:
            break;
        }
    }
    pushInt(rt, task, result);
}

} // namespace

// Binds each frame command code to its handler in the table.
void registerFrameCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_frame), cmdFrame);
    table.set(static_cast<int32_t>(Cmd::c_bmpload), cmdBmpload);
    table.set(static_cast<int32_t>(Cmd::c_killframe), cmdKillframe);
    table.set(static_cast<int32_t>(Cmd::c_framezero), cmdFramezero);
    table.set(static_cast<int32_t>(Cmd::c_framesize), cmdFramesize);
}

} // namespace zelk::gfx
