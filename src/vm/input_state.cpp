/*
 * Turns mouse, keyboard and joystick readings from the platform into the integers that scripts
 * query. readGamepad merges keys with one joystick. When env.joystickState is below zero, it
 * probes device 0 and then device 1 once, storing joystickId and state 1, or state 0 when neither
 * answers. Later calls reuse that choice. readJoystick reads the stored joystickId raw.
 * testJoystickAtStartup ORs every gamepad reading and offers to set joystickState to 0 when any of
 * them is nonzero.
 */
#include "vm/input_state.h"

#include "vm/messages.h"
#include "vm/runtime.h"

namespace zelk {

void sampleMouseButtons(Runtime& rt) {
    auto* in = rt.platform.input;
    rt.input.leftButton = in->mouseButtonDown(0) ? 1 : 0;
    rt.input.rightButton = in->mouseButtonDown(1) ? 1 : 0;
    rt.input.middleButton = in->mouseButtonDown(2) ? 1 : 0;
}

int32_t readGamepad(Runtime& rt, int32_t type) {
    // The wheel total is returned before the active-window check; every other type gives 0 while
    // the main window is inactive.
    if (type == 9) return rt.input.wheelTotal;
    if (!rt.platform.ui->mainWindowActive()) return 0;
    auto* in = rt.platform.input;
    int32_t& state = rt.env.joystickState;
    platform::InputDevices::Joystick joy;
    if (state < 0) {
        state = 0;
        if (in->joystickCount() > 0) {
            if (in->readJoystick(0, joy)) {
                rt.input.joystickId = 0;
                state = 1;
            } else if (in->readJoystick(1, joy)) {
                rt.input.joystickId = 1;
                state = 1;
            }
        }
    }
    // The joystick is read again on each call; if that read fails, only the keys count.
    bool haveJoy = state == 1 && in->readJoystick(rt.input.joystickId, joy);
    auto k = [&](int key) { return in->keyDown(key) ? 1 : 0; };
    // Button n is bit n-1 of joy.buttons, so buttons 0b100 makes button(3) return 1.
    auto button = [&](int n) { return haveJoy && (joy.buttons >> (n - 1)) & 1 ? 1 : 0; };
    switch (type) {
    case 0:
        // For example, Right held, Left not, and x at 40000 give 4096000 + 7232 = 4103232. Holding
        // both keys cancels the key part to 0.
        return (k(vk::Right) - k(vk::Left)) * 4096000 +
               (haveJoy ? static_cast<int32_t>(joy.x) - 32768 : 0);
    case 1:
        return (k(vk::Down) - k(vk::Up)) * 4096000 +
               (haveJoy ? static_cast<int32_t>(joy.y) - 32768 : 0);
    case 2: return k(vk::Return) | k('Z') | button(1);
    case 3: return k(vk::Numpad0) | k(vk::Escape) | k('X') | button(2);
    case 4: return k(vk::Space) | k('C') | button(3);
    case 5: return k('A') | button(4);
    case 6: return k(vk::Shift) | k('S') | button(5);
    case 7:
        return k(vk::Control) | k(vk::Home) | k('D') | (in->keyToggled(vk::Scroll) ? 1 : 0) |
               button(6);
    case 8: return k(vk::Pause) | button(7);
    default: return -1;
    }
}

int32_t readJoystick(Runtime& rt, int32_t type) {
    platform::InputDevices::Joystick joy;
    if (!rt.platform.input->readJoystick(rt.input.joystickId, joy)) return -1;
    const uint32_t axes[6] = {joy.x, joy.y, joy.z, joy.r, joy.u, joy.v};
    // Types 0-5 index x, y, z, r, u, v, so type 2 with z at 0 gives -32768. Type 7 and types above
    // 39 give 0.
    if (type >= 0 && type <= 5) return static_cast<int32_t>(axes[type]) - 32768;
    if (type == 6) return static_cast<int32_t>(joy.pov);
    if (type >= 8 && type <= 39) return (joy.buttons >> (type - 8)) & 1;
    return 0;
}

int32_t readKey(Runtime& rt, int32_t virtualKey) {
    // Only the low 8 bits are used, so 0x141 queries key 0x41.
    return rt.platform.input->keyDown(virtualKey & 0xFF) ? 1 : 0;
}

void releaseHeldKeys(Runtime& rt) { rt.platform.input->releaseHeldKeys(); }

void testJoystickAtStartup(Runtime& rt) {
    // Only a state of exactly 0 skips the test; a negative state lets readGamepad's probe run from
    // inside the loop below.
    if (rt.env.joystickState == 0) return;
    int32_t any = 0;
    // Any nonzero axis value also counts, so a stick reading off 32768 triggers the question.
    for (int type = 7; type >= 0; --type) any |= readGamepad(rt, type);
    if (any == 0) return;
    platform::MessageBoxRequest box;
    box.caption = sj("ジョイスティック(パッド)設定");
    box.text = sj("現在ジョイスティックが有効になっていますが\n入力しっぱなし状態になっています\n"
                  "ジョイスティック入力を無効にしますか？");
    box.buttons = platform::MessageButtons::YesNo;
    box.ownedByMainWindow = false;
    // Only Yes turns the joystick off; any other answer keeps the current state.
    if (rt.platform.ui->messageBox(box) == platform::MessageAnswer::Yes) rt.env.joystickState = 0;
}

} // namespace zelk
