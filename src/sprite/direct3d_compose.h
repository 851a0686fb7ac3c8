#pragma once
#include "gfx/frame/frame.h"
#include "platform/direct3d.h"
#include "sprite/sprite_state.h"

namespace zelk::sprite {

// The Direct3D composition: the back buffer cleared to opaque black, then every listed
// sprite that shows a frame drawn as a strip of two textured triangles, in list order;
// frames that changed are uploaded first.  Blend types 1 and 8 add, blend type 0 with a
// mask frame draws through the mask's texture stages, blend type 7 is the software
// path's hard-light blend on the back buffer, every other sprite blends normally.  Wrap
// bits and the wave do not apply.  False when a link loop ended the walk (the title
// says so; nothing may be presented).
bool drawDirect3DScene(Runtime& rt, ScreenState& screen, platform::Direct3DDevice& device);

// The strip of a sprite that shows `frame` (whose texture size is known): vertices,
// texture coordinates and the diffuse colour with the sprite's opacity.
platform::StripDraw spriteStrip(const SpriteState& st, const Sprite& s, const gfx::Frame& frame);

// The masked draw's states for a mask base and gain on a device with these caps.
void setMaskStages(platform::StripDraw& strip, const platform::Direct3DCaps& caps, int32_t base,
                   int32_t gain);

// One Direct3D tick after the skip checks, with a render requested: nothing while the
// dirty rectangle is empty; otherwise the whole scene is drawn and presented.  A link
// loop, a missing device or a lost one (recovered for the next tick) keep the request.
void renderDirect3D(Runtime& rt, ScreenState& screen);

} // namespace zelk::sprite
