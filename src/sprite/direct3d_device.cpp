/*
 * Makes, resets and releases the Direct3D device held in the sprite state's Direct3DState.
 * makeDevice prefers resizing the device already in use, then the display's GPU device, then a
 * software device that the state owns. resetDevice releases every frame texture before it looks
 * for a device, and shows a message box when no device can be had. recoverDevice repeats the reset
 * for the current screen mode. The device pointer names either the display's device or the owned
 * software device.
 */
#include "sprite/direct3d_device.h"

#include "gfx/frame/frame_table.h"
#include "gfx/gfx_state.h"
#include "raster/software_device.h"
#include "sprite/direct3d_textures.h"
#include "vm/messages.h"

namespace zelk::sprite {

// Defined here, where software_device.h is included, so that the unique_ptr sees a complete
// SoftwareDevice type.
Direct3DState::Direct3DState() = default;
Direct3DState::~Direct3DState() = default;
Direct3DState::Direct3DState(Direct3DState&&) noexcept = default;
Direct3DState& Direct3DState::operator=(Direct3DState&&) noexcept = default;

namespace {

// The code shown when no device can be made (out of memory).
constexpr uint32_t kNoDeviceCode = 0x8007000Eu;

raster::SpanForm spanForm(Runtime& rt) {
    // SSE2 spans are used only when a gfx state exists, its fastPixelOps flag is set and the CPU
    // reports SSE2.
    const bool fast = rt.gfx && gfx::gfxState(rt).fastPixelOps && raster::sse2::available();
    return fast ? raster::SpanForm::Sse2 : raster::SpanForm::Scalar;
}

// A device whose back buffer has the game screen's size: the one in use, else the
// platform's, else the reference rasterizer.
platform::Direct3DDevice* makeDevice(Runtime& rt, int32_t width, int32_t height) {
    Direct3DState& d3d = spriteState(rt).d3d;
    // The current device is kept when its back buffer takes the new size.
    if (d3d.device && d3d.device->resetBackBuffer(width, height)) return d3d.device;
    d3d.device = nullptr;
    if (platform::Display* display = rt.platform.display) {
        platform::Direct3DDevice* gpu = display->direct3DDevice();
        // The GPU device is taken only when it is not the owned software device and its back
        // buffer takes the size; the software device is then destroyed.
        if (gpu && gpu != d3d.software.get() && gpu->resetBackBuffer(width, height)) {
            d3d.software.reset();
            return d3d.device = gpu;
        }
    }
    // The software device is made once and then reused on later resets.
    if (!d3d.software)
        d3d.software = std::make_unique<raster::SoftwareDevice>(rt.platform.display, spanForm(rt));
    // On failure device stays nullptr, and the caller shows the message box.
    if (!d3d.software->resetBackBuffer(width, height)) return nullptr;
    return d3d.device = d3d.software.get();
}

bool resetDevice(Runtime& rt, const char* caption) {
    // Textures go first, since the device they were made on may be replaced.
    releaseAllTextures(rt);
    const auto& st = spriteState(rt);
    if (makeDevice(rt, st.screenWidth, st.screenHeight)) return true;
    platform::MessageBoxRequest box;
    box.caption = caption;
    box.text = format(sj("Direct3D初期化に失敗しました(コード:%8x)").c_str(), kNoDeviceCode);
    rt.platform.ui->messageBox(box);
    return false;
}

} // namespace

platform::Direct3DDevice* direct3DDevice(Runtime& rt) {
    return rt.sprite ? spriteState(rt).d3d.device : nullptr;
}

bool resetDeviceWindowed(Runtime& rt) {
    return resetDevice(rt, "init_window");
}

bool resetDeviceFullScreen(Runtime& rt) {
    return resetDevice(rt, "init_full");
}

void releaseFrameTexture(Runtime& rt, gfx::Frame& frame) {
    // The texture is released through the device only when one exists; the frame's fields are
    // cleared either way.
    if (platform::Direct3DDevice* device = direct3DDevice(rt))
        if (frame.texture) device->releaseTexture(frameTexture(frame));
    frame.texture = nullptr;
    frame.textureWidth = frame.textureHeight = 0;
}

void releaseAllTextures(Runtime& rt) {
    if (!rt.gfx) return;
    for (auto& f : gfx::gfxState(rt).frames) {
        if (!f || !f->texture) continue;
        releaseFrameTexture(rt, *f);
        // Marking the frame changed makes the next composition upload it again.
        f->changed = 1;
    }
}

void releaseDirect3D(Runtime& rt) {
    if (!rt.sprite) return;
    releaseAllTextures(rt);
    Direct3DState& d3d = spriteState(rt).d3d;
    d3d.device = nullptr;
    d3d.software.reset();
}

bool recoverDevice(Runtime& rt) {
    ++spriteState(rt).d3d.recoveries;
    // Mode 1 is full screen and every other mode is windowed; the count rises on every attempt,
    // whether or not it succeeds.
    return rt.env.currentScreenMode == 1 ? resetDeviceFullScreen(rt) : resetDeviceWindowed(rt);
}

} // namespace zelk::sprite
