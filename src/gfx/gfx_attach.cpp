/*
 * Sets up the graphics subsystem of a runtime. It builds the state and its start-up tables,
 * chooses the pixel-kernel forms, registers every command family and installs the frame-release
 * hook. The state is stored in rt.gfx before any command family is registered.
 */
#include "gfx/frame_table.h"
#include "gfx/gfx_state.h"
#include "gfx/pixel_rows.h"
#include "gfx/startup_tables.h"

#include <cstdlib>
#include <cstring>

namespace zelk::gfx {
namespace {

bool simdWanted() {
    const char* off = std::getenv("ZELK_NO_SIMD");
    if (off && *off && std::strcmp(off, "0") != 0) return false;
#if defined(__x86_64__) || defined(__i386__)
    // Checked at run time, so one build takes the fast forms only on processors with SSE2; other
    // architectures always get the scalar forms.
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

} // namespace

void attachGfx(Runtime& rt) {
    auto state = std::make_unique<GfxState>();
    state->sqrtTable = buildSqrtTable();
    state->shuffleTable = buildShuffleTable(rt);
    state->fastPixelOps = simdWanted();
    // AVX2 is considered only once the SSE2 forms are on, so avx2PixelOps is never set without
    // fastPixelOps.
    state->avx2PixelOps = state->fastPixelOps && rows::avx2::available();
    rt.gfx = std::move(state);

    registerFrameCommands(rt.commands);
    registerDrawCommands(rt.commands);
    registerCopyCommands(rt.commands);
    registerGeometricCommands(rt.commands);
    registerTransitionCommands(rt.commands);

    rt.releaseFrames = [](Runtime& r) { releaseAllFrames(r); };
}

} // namespace zelk::gfx
