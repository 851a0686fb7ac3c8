#include "sprite/compositor.h"

#include "gfx/draw/draw_ops.h"
#include "gfx/gfx_state.h"
#include "sprite/direct3d_compose.h"
#include "sprite/display_list.h"
#include "sprite/sprite_draw.h"

#include <algorithm>

namespace zelk::sprite {
namespace {

// The checks that let a tick end early; true when the tick goes on.
bool passesSkipChecks(Runtime& rt, const SpriteState& st) {
    if (rt.quitFlag) return false;
    if (!rt.renderRequested && !rt.platform.ui->mainWindowActive() &&
        static_cast<int32_t>(rt.nowMs() - st.lastAttemptMs) < 1000)
        return false;
    return true;
}

} // namespace

void renderTick(Runtime& rt) {
    ScreenState* screen = screenState(rt);
    if (!screen) return;
    auto& st = spriteState(rt);
    // A movie centred at its own size holds the screen still until it is stopped.
    if (st.movie.shown && st.movie.centred) return;
    st.dirty.clampTo(screen->image.width, screen->image.height);
    if (!passesSkipChecks(rt, st)) return;
    st.lastAttemptMs = rt.nowMs();
    if (!rt.renderRequested) return;
    if (screen->backEnd == BackEnd::Direct3D) {
        renderDirect3D(rt, *screen);
        return;
    }
    if (!composeScreen(rt, *screen)) return; // a link loop: the request stays
    presentDirty(rt, *screen);
    rt.renderRequested = false;
}

float waveTime(Runtime& rt) {
    const auto ms = static_cast<uint32_t>(rt.platform.clock->nowMs());
    return static_cast<float>(static_cast<double>(ms) / 1000.0);
}

bool composeScreen(Runtime& rt, ScreenState& screen) {
    auto& st = spriteState(rt);
    gfx::Frame& image = screen.image;
    const WaveParams& wave = st.wave;
    if (wave.amplitude != 0 && wave.firstRow < wave.endRow) {
        st.dirty.minX = 0;
        st.dirty.maxX = image.width - 1;
        st.dirty.minY = std::min(st.dirty.minY, wave.firstRow);
        st.dirty.maxY = std::max(st.dirty.maxY, wave.endRow);
    }
    // The wave's rows may lie outside the image; the presented box may not.
    st.dirty.clampTo(image.width, image.height);
    // Nothing of the image is presented but the dirty box, and the next composition
    // starts from black again, so an empty box needs no drawing.
    if (!st.dirty.hasArea()) return true;

    const float t = waveTime(rt);
    gfx::fillRect(rt, image, 0, 0, image.width, image.height, 0);
    return walkDisplayList(rt, screen, [&](const Sprite& s) {
        gfx::Frame* frame = gfx::frameAt(rt, s.frameSlot);
        if (!frame) return;
        if (&s != screen.head)
            drawSprite(rt, screen, s, *frame, wholeSprite(s, true));
        else if (wave.amplitude != 0)
            drawWaveRows(rt, screen, s, *frame, t);
        else
            drawSprite(rt, screen, s, *frame, wholeSprite(s, false));
    });
}

void presentDirty(Runtime& rt, ScreenState& screen) {
    auto& st = spriteState(rt);
    const DirtyRect& d = st.dirty;
    const bool shown =
        screen.backEnd == BackEnd::Gdi ? d.minX < d.maxX && d.minY < d.maxY : d.hasArea();
    if (shown && rt.platform.display) {
        const gfx::Frame& image = screen.image;
        const auto* pixels = reinterpret_cast<const uint32_t*>(image.pixels);
        const Box box{d.minX, d.minY, d.maxX, d.maxY};
        // DirectDraw blits the parts of the box around a shown movie one by one; the GDI
        // copy covers the box whole (the movie, drawn on top, shows through anyway).
        const std::vector<Box> parts = screen.backEnd == BackEnd::DirectDraw && st.movie.shown
                                           ? boxAroundMovie(box, st.movie)
                                           : std::vector<Box>{box};
        for (const Box& b : parts)
            rt.platform.display->present(pixels, image.width, image.height, b.x0, b.y0, b.x1, b.y1);
    }
    st.dirty.clear();
}

} // namespace zelk::sprite
