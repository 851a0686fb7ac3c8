// System commands: waiting and the clock, processor speed, mouse, cursor, device
// queries, the message pump and the close button.
#include "vm/builtins.h"
#include "vm/input_state.h"
#include "vm/interpreter.h"

namespace zelk {
namespace {

// A non-negative wait advances the previous wake time, not the clock, so repeated waits keep a
// steady rhythm. For example, wake 1000, wait 16 and now 1100 give 1016, which has passed, so the
// wake time becomes 1100. A negative n adds -n with no clamp.
void cmdWait(Runtime& rt, ScriptTask& task) {
    int32_t n = ngetint(rt, task);
    if (n >= 0) {
        task.wakeTime += static_cast<uint32_t>(n);
        uint32_t now = rt.nowMs();
        // A task that has fallen behind does not try to catch up.
        if (static_cast<int32_t>(now - task.wakeTime) > 0) task.wakeTime = now;
    } else {
        task.wakeTime += 0u - static_cast<uint32_t>(n);
    }
}

// The clock is reinterpreted as signed, so it reads negative past INT32_MAX.
void cmdTimer(Runtime& rt, ScriptTask& task) { pushInt(rt, task, static_cast<int32_t>(rt.nowMs())); }

void cmdCpuspeed(Runtime& rt, ScriptTask& task) { pushInt(rt, task, rt.cpuSpeed); }

void cmdMouse(Runtime& rt, ScriptTask& task) {
    // -1 gives 1 while the main window is active and 0 otherwise. 0 to 4 give the position and the
    // buttons; anything else gives -1.
    int32_t selector = ngetint(rt, task);
    int32_t result;
    switch (selector) {
    case -1: result = rt.platform.ui->mainWindowActive() ? 1 : 0; break;
    case 0: result = rt.input.mouseX; break;
    case 1: result = rt.input.mouseY; break;
    case 2: result = rt.input.leftButton; break;
    case 3: result = rt.input.rightButton; break;
    case 4: result = rt.input.middleButton; break;
    default: result = -1; break;
    }
    pushInt(rt, task, result);
}

void cmdCursor(Runtime& rt, ScriptTask& task) {
    int32_t n = ngetint(rt, task);
    auto* ui = rt.platform.ui;
    // cursorFlag -1 means shown. While shown, 0 hides the cursor and n of 1 or more picks shape
    // n-1. While hidden, any nonzero n shows it again, and a negative n leaves the shape as it
    // was.
    if (rt.cursorFlag == -1) {
        if (n == 0) {
            rt.cursorFlag = 0;
            ui->setCursorVisible(false);
        } else if (n >= 1) {
            ui->setCursorShape(n - 1);
        }
    } else if (n != 0) {
        rt.cursorFlag = -1;
        ui->setCursorVisible(true);
        if (n >= 1) ui->setCursorShape(n - 1);
    }
}

void cmdInput(Runtime& rt, ScriptTask& task) {
    int32_t code = ngetint(rt, task);
    int32_t result;
    // 128 to 191 and 192 to 255 both read the joystick by offset, so 130 and 194 both read
    // joystick 2. Keys read 0 while the IME is composing.
    if (code >= 0 && code <= 127)
        result = readGamepad(rt, code);
    else if (code >= 128 && code <= 191)
        result = readJoystick(rt, code - 128);
    else if (code >= 192 && code <= 255)
        result = readJoystick(rt, code - 192);
    else if (code >= 256 && code <= 511)
        result = rt.platform.ui->imeComposing() ? 0 : readKey(rt, code - 256);
    else
        result = -1;
    pushInt(rt, task, result);
}

void cmdWaitframe(Runtime& rt, ScriptTask& task) {
    // A fixed 16 ms is added with no catch-up clamp, and 30 is always pushed.
    task.wakeTime += 16;
    pushInt(rt, task, 30);
}

void cmdSetmouse(Runtime& rt, ScriptTask& task) {
    // y comes off the stack before x.
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    if (rt.platform.ui->mainWindowActive()) rt.platform.ui->setMousePosition(x, y);
}

void cmdPump(Runtime& rt, ScriptTask&) { rt.platform.ui->pumpMessages(); }

void cmdClosemode(Runtime& rt, ScriptTask& task) {
    int32_t selector = ngetint(rt, task);
    int32_t result = 0;
    switch (selector) {
    case 0:
        // closeRequested is cleared only when it is 1; other values stay. Selectors 1 and 2 set
        // closeMode to 0 and 1 and push 1 and 2; other selectors push 0.
        result = rt.closeRequested;
        if (rt.closeRequested == 1) rt.closeRequested = 0;
        break;
    case 1:
        rt.closeMode = 0;
        result = 1;
        break;
    case 2:
        rt.closeMode = 1;
        result = 2;
        break;
    default: break;
    }
    pushInt(rt, task, result);
}

} // namespace

void registerSystemCommands(CommandTable& t) {
    t.set(Cmd::c_wait, cmdWait);
    t.set(Cmd::c_timer, cmdTimer);
    t.set(Cmd::c_cpuspeed, cmdCpuspeed);
    t.set(Cmd::c_mouse, cmdMouse);
    t.set(Cmd::c_cursor, cmdCursor);
    t.set(Cmd::c_input, cmdInput);
    t.set(Cmd::c_waitframe, cmdWaitframe);
    t.set(Cmd::c_setmouse, cmdSetmouse);
    t.set(Cmd::c_pump, cmdPump);
    t.set(Cmd::c_closemode, cmdClosemode);
}

} // namespace zelk
