// spgroup (origin and alpha of a sprite group) and spwave (the background's wave).

#include "sprite/sprite_commands.h"
#include "sprite/sprite_state.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

namespace zelk::sprite {
namespace {

// The arguments are taken last first: alpha, then the y origin, the x origin and the group.
void cmdSpgroup(Runtime& rt, ScriptTask& task) {
    const int32_t alpha = ngetint(rt, task);
    const int32_t oy = ngetint(rt, task);
    const int32_t ox = ngetint(rt, task);
    const int32_t group = ngetint(rt, task);
    if (rt.fatalRaised) return;
    // A group outside 0 to kGroupCount - 1 raises a script error and changes nothing.
    if (group < 0 || group >= kGroupCount) {
        scriptError(rt, task, format(sj("無効なスプライトグループ「%d」です").c_str(), group),
                    "spgroup");
        return;
    }
    auto& st = spriteState(rt);
    SpriteGroup& g = st.groups[static_cast<size_t>(group)];
    // Any change dirties the whole screen through the corners (0, 0) and (width, height), which
    // clamping later trims.
    if (g.originX != ox || g.originY != oy || g.alpha != alpha) {
        st.dirty.add(0, 0);
        st.dirty.add(st.screenWidth, st.screenHeight);
    }
    g.originX = ox;
    g.originY = oy;
    g.alpha = alpha;
}

// The wave values are stored as given, with no range checks and no dirty marking.
void cmdSpwave(Runtime& rt, ScriptTask& task) {
    const float rowFrequency = ngetreal(rt, task);
    const float timePhaseSpeed = ngetreal(rt, task);
    const float timeFrequency = ngetreal(rt, task);
    const int32_t endRow = ngetint(rt, task);
    const int32_t firstRow = ngetint(rt, task);
    const int32_t amplitude = ngetint(rt, task);
    if (rt.fatalRaised) return;
    WaveParams& w = spriteState(rt).wave;
    w.amplitude = amplitude;
    w.firstRow = firstRow;
    w.endRow = endRow;
    w.timeFrequency = timeFrequency;
    w.timePhaseSpeed = timePhaseSpeed;
    w.rowFrequency = rowFrequency;
}

} // namespace

void registerGroupCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_spgroup), cmdSpgroup);
    table.set(static_cast<int32_t>(Cmd::c_spwave), cmdSpwave);
}

} // namespace zelk::sprite
