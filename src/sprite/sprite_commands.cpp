// The sprite commands: spset, spmove, spget, spreset, spmove2, spatr and the three
// commands that only take their arguments (spnop1, spnop2, spzero).

#include "sprite/sprite_commands.h"
#include "gfx/gfx_state.h"
#include "sprite/display_list.h"
#include "sprite/sprite_area.h"
#include "sprite/sprite_checks.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

namespace zelk::sprite {
namespace {

// Arguments are popped last first, so the script order is number, frame, sx, sy, sw, sh; all are
// read before any check so a failing command still consumes them.
void cmdSpset(Runtime& rt, ScriptTask& task) {
    const int32_t sh = ngetint(rt, task);
    const int32_t sw = ngetint(rt, task);
    const int32_t sy = ngetint(rt, task);
    const int32_t sx = ngetint(rt, task);
    const int32_t frame = ngetint(rt, task);
    const int32_t number = ngetint(rt, task);
    if (rt.fatalRaised) return;
    ScreenState* screen = requireScreen(rt, task, "spset");
    if (!screen) return;
    Sprite* s = checkedSprite(rt, task, *screen, number, "spset");
    if (!s || !checkFrameNumber(rt, task, frame, "spset")) return;

    // An unchanged call returns without a dirty area; a negative frame never counts as unchanged.
    if (frame >= 0 && s->frameSlot == frame && s->sourceX == sx && s->sourceY == sy &&
        s->sourceWidth == sw && s->sourceHeight == sh)
        return;
    s->sourceX = sx;
    s->sourceY = sy;
    // With a negative frame only the source position changes; slot and source size stay.
    if (frame >= 0) {
        s->frameSlot = frame;
        const gfx::Frame* f = gfx::frameAt(rt, frame);
        // A size of 0 or less takes the frame's own: sw 0 on a 320-wide frame gives 320; with no
        // frame at that slot the given value is kept.
        s->sourceWidth = sw > 0 || !f ? sw : f->width;
        s->sourceHeight = sh > 0 || !f ? sh : f->height;
    }
    // Priority 0 or more means the sprite is in the display list and on screen.
    if (s->priority >= 0) addUnrotatedArea(spriteState(rt), *s);
}

void cmdSpmove(Runtime& rt, ScriptTask& task) {
    const float angle = ngetreal(rt, task);
    const int32_t prio = ngetint(rt, task);
    int32_t h = ngetint(rt, task);
    int32_t w = ngetint(rt, task);
    const int32_t y = ngetint(rt, task);
    const int32_t x = ngetint(rt, task);
    const int32_t attributes = ngetint(rt, task);
    const int32_t number = ngetint(rt, task);
    if (rt.fatalRaised) return;
    ScreenState* screen = requireScreen(rt, task, "spmove");
    if (!screen) return;
    Sprite* s = checkedSprite(rt, task, *screen, number, "spmove");
    if (!s) return;

    // This check runs before width and height are defaulted, so a call with w 0 always gets past
    // it.
    if (attributes == s->attributes && x == s->x && y == s->y && w == s->width && h == s->height &&
        prio == s->priority && angle == s->angle)
        return;
    if (w <= 0) w = s->sourceWidth;
    if (h <= 0) h = s->sourceHeight;
    auto& st = spriteState(rt);
    // Recomputed after defaulting: stored width 32, source width 32 and a call with w 0 and all
    // else equal give false, so no old area is added.
    const bool changed = attributes != s->attributes || x != s->x || y != s->y || w != s->width ||
                         h != s->height || prio != s->priority || angle != s->angle;
    // The old area must be taken before the fields are overwritten.
    if (s->priority >= 0 && changed) addMoveArea(st, *s);
    s->attributes = attributes;
    s->x = x;
    s->y = y;
    s->width = w;
    s->height = h;
    s->angle = angle;
    if (prio >= 0) addMoveArea(st, *s);
    // The list is relinked only on a priority change; a negative priority leaves the sprite
    // unlinked and off screen.
    if (prio != s->priority) {
        unlinkSprite(*screen, *s);
        if (prio >= 0) insertSprite(*screen, *s, prio);
        s->priority = prio;
    }
}

// The lowest free slot is taken; its position, size and attributes are not reset.
void cmdSpget(Runtime& rt, ScriptTask& task) {
    ScreenState* screen = requireScreen(rt, task, "spget");
    if (!screen) return;
    for (size_t i = 0; i < screen->sprites.size(); ++i) {
        Sprite& s = screen->sprites[i];
        if (s.inUse) continue;
        s.inUse = 1;
        // -1 marks no frame, no display-list place and no mask; the links are cleared.
        s.frameSlot = -1;
        s.priority = -1;
        s.maskFrame = -1;
        s.maskBase = 0;
        s.maskShift = 0;
        s.maskGain = 1;
        s.previous = s.next = nullptr;
        pushInt(rt, task, static_cast<int32_t>(i));
        return;
    }
    // With the table full -1 is still pushed so the command leaves its result value.
    scriptError(rt, task, sj("スプライトが足りません"), "spget");
    pushInt(rt, task, -1);
}

void cmdSpreset(Runtime& rt, ScriptTask& task) {
    const int32_t number = ngetint(rt, task);
    if (rt.fatalRaised) return;
    ScreenState* screen = requireScreen(rt, task, "spreset");
    if (!screen) return;
    // Unlike checkedSprite, spreset makes a bad or unused number an error.
    if (number < 0 || static_cast<size_t>(number) >= screen->sprites.size()) {
        scriptError(rt, task, format(sj("無効なスプライト番号「%d」です").c_str(), number),
                    "spreset");
        return;
    }
    Sprite& s = screen->sprites[static_cast<size_t>(number)];
    if (!s.inUse) {
        scriptError(rt, task, format(sj("%dは使用していないスプライト番号です").c_str(), number),
                    "spreset");
        return;
    }
    // The area is added before unlinking, while the sprite's fields are still valid.
    if (s.priority >= 0) addUnrotatedArea(spriteState(rt), s);
    unlinkSprite(*screen, s);
    s.inUse = 0;
}

void cmdSpmove2(Runtime& rt, ScriptTask& task) {
    const int32_t y = ngetint(rt, task);
    const int32_t x = ngetint(rt, task);
    const int32_t number = ngetint(rt, task);
    if (rt.fatalRaised) return;
    ScreenState* screen = requireScreen(rt, task, "spmove2");
    if (!screen) return;
    Sprite* s = checkedSprite(rt, task, *screen, number, "spmove2");
    if (!s) return;
    auto& st = spriteState(rt);
    // Old and new area are both added, with no check for an unchanged position.
    if (s->priority >= 0) addUnrotatedArea(st, *s);
    s->x = x;
    s->y = y;
    if (s->priority >= 0) addUnrotatedArea(st, *s);
}

void cmdSpatr(Runtime& rt, ScriptTask& task) {
    const int32_t gain = ngetint(rt, task);
    const int32_t shift = ngetint(rt, task);
    const int32_t base = ngetint(rt, task);
    const int32_t mask = ngetint(rt, task);
    const int32_t number = ngetint(rt, task);
    if (rt.fatalRaised) return;
    ScreenState* screen = requireScreen(rt, task, "spatr");
    if (!screen) return;
    Sprite* s = checkedSprite(rt, task, *screen, number, "spatr");
    if (!s || !checkFrameNumber(rt, task, mask, "spatr")) return;
    auto& st = spriteState(rt);
    // The area is added before and after the mask change, like spmove2.
    if (s->priority >= 0) addUnrotatedArea(st, *s);
    s->maskFrame = mask;
    s->maskBase = base;
    s->maskShift = shift;
    s->maskGain = gain;
    if (s->priority >= 0) addUnrotatedArea(st, *s);
}

// These commands consume their arguments and change nothing; spzero pushes 0.
void cmdSpnop2(Runtime& rt, ScriptTask& task) {
    ngetint(rt, task);
    ngetint(rt, task);
}

void cmdSpnop1(Runtime& rt, ScriptTask& task) {
    ngetint(rt, task);
}

void cmdSpzero(Runtime& rt, ScriptTask& task) {
    ngetint(rt, task);
    pushInt(rt, task, 0);
}

} // namespace

void registerSpriteCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_spset), cmdSpset);
    table.set(static_cast<int32_t>(Cmd::c_spmove), cmdSpmove);
    table.set(static_cast<int32_t>(Cmd::c_spget), cmdSpget);
    table.set(static_cast<int32_t>(Cmd::c_spreset), cmdSpreset);
    table.set(static_cast<int32_t>(Cmd::c_spnop2), cmdSpnop2);
    table.set(static_cast<int32_t>(Cmd::c_spmove2), cmdSpmove2);
    table.set(static_cast<int32_t>(Cmd::c_spzero), cmdSpzero);
    table.set(static_cast<int32_t>(Cmd::c_spnop1), cmdSpnop1);
    table.set(static_cast<int32_t>(Cmd::c_spatr), cmdSpatr);
}

} // namespace zelk::sprite
