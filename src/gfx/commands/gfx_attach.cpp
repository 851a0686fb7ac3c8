/*
 * Builds the graphics state (square-root and shuffle tables, plus row forms chosen from the
 * environment) and hands it to the runtime. It then registers the five command groups and installs
 * the frame-releasing hook.
 */
#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/frame_table.h"
#include "gfx/gfx_state.h"
#include "gfx/startup_tables.h"

namespace zelk::gfx {

void attachGfx(Runtime& rt) {
    auto state = std::make_unique<GfxState>();
    state->sqrtTable = buildSqrtTable();
    state->shuffleTable = buildShuffleTable(rt);
    rows::usePixelForms(*state, rows::pixelFormsFromEnvironment());
    rt.gfx = std::move(state);

    registerFrameCommands(rt.commands);
    registerDrawCommands(rt.commands);
    registerCopyCommands(rt.commands);
    registerGeometricCommands(rt.commands);
    registerTransitionCommands(rt.commands);

    rt.releaseFrames = [](Runtime& r) { releaseAllFrames(r); };
}

} // namespace zelk::gfx
