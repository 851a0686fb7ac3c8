#pragma once
#include "gfx/frame/frame.h"
#include "sprite/sprite_state.h"

#include <cstdint>

namespace zelk::sprite {

// The Direct3D device's life: made on the first switch to window or full screen,
// reset when the screen changes size or mode, recovered after a loss, released with
// the window.  The device is the platform's GPU device when the display offers one whose
// back buffer can be made, else the reference rasterizer.

// The device in use, or nullptr before it is made.
platform::Direct3DDevice* direct3DDevice(Runtime& rt);

// Window mode: every texture released, the device made when there is none, its back
// buffer set to the game screen.  False after the plain message box "init_window" when
// no device can be made.
bool resetDeviceWindowed(Runtime& rt);
// Full screen: the same with the message box "init_full".  The back buffer is the game
// screen, which the window shows centred on the display.
bool resetDeviceFullScreen(Runtime& rt);

// Releases every frame's texture and marks the frames changed, so that the next
// composition uploads them again.
void releaseAllTextures(Runtime& rt);
// The frame's texture, released (frame destruction).
void releaseFrameTexture(Runtime& rt, gfx::Frame& frame);
// Window destruction: the textures and the device.
void releaseDirect3D(Runtime& rt);

// After a present that found the device lost: the device is reset for the current mode
// and every texture released.  False when the reset failed.
bool recoverDevice(Runtime& rt);

} // namespace zelk::sprite
