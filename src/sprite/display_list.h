#pragma once
#include "sprite/sprite_state.h"

namespace zelk::sprite {

// The display list holds the sprites of priority 0 or more in ascending priority;
// among equal priorities the sprite inserted last comes last (drawn on top).

// Inserts the sprite with priority p (0 or more) before the first listed sprite of a
// greater priority, or at the end.
void insertSprite(ScreenState& screen, Sprite& s, int32_t p);
// Takes the sprite out of the list (nothing happens when it is not in it) and clears
// its links.
void unlinkSprite(ScreenState& screen, Sprite& s);

// Sets the main window's title to the link-loop message.
void reportLinkLoop(Runtime& rt);

// Calls visit(sprite) for each listed sprite in order.  A sprite whose next link is
// itself ends the walk before it is visited and reports the loop; the result is then
// false.
template <typename Visit> bool walkDisplayList(Runtime& rt, ScreenState& screen, Visit visit) {
    for (Sprite* s = screen.head; s; s = s->next) {
        if (s->next == s) {
            reportLinkLoop(rt);
            return false;
        }
        visit(*s);
    }
    return true;
}

} // namespace zelk::sprite
