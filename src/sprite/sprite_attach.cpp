/*
 * Installs the sprite subsystem into a runtime: a fresh sprite state with the default screen-mode
 * hooks, the four command families, the render and release callbacks, and, when gfx state exists,
 * the texture-release and sprite-count hooks. markWholeScreenDirty sets the dirty rectangle to the
 * whole game screen.
 */
#include "gfx/gfx_state.h"
#include "sprite/compositor.h"
#include "sprite/direct3d_device.h"
#include "sprite/frame_changes.h"
#include "sprite/screen_state.h"
#include "sprite/sprite_commands.h"
#include "sprite/sprite_state.h"

namespace zelk::sprite {

void attachSprites(Runtime& rt) {
    auto state = std::make_unique<SpriteState>();
    state->hooks = defaultScreenModeHooks();
    // The state is in place before any command or callback that reads it is registered.
    rt.sprite = std::move(state);

    registerSpriteCommands(rt.commands);
    registerGroupCommands(rt.commands);
    registerHitCommand(rt.commands);
    registerScreenCommands(rt.commands);

    rt.renderTick = [](Runtime& r) { renderTick(r); };
    rt.releaseScreen = [](Runtime& r) { destroyScreen(r); };
    if (rt.gfx) {
        // The frame-change hook is connected once the screen exists.
        gfx::gfxState(rt).releaseTexture = releaseFrameTexture;
        gfx::gfxState(rt).spriteCounts = [](Runtime& r, std::array<int32_t, 3>& counts) {
            return spriteCounts(r, counts);
        };
    }
}

void markWholeScreenDirty(Runtime& rt) {
    auto& st = spriteState(rt);
    st.dirty.minX = 0;
    st.dirty.minY = 0;
    // The maxima are inclusive: a 640 x 480 screen gives 0-639 and 0-479.
    st.dirty.maxX = st.screenWidth - 1;
    st.dirty.maxY = st.screenHeight - 1;
}

} // namespace zelk::sprite
