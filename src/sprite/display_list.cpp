/*
 * Keeps the doubly linked display list rooted at screen.head in priority order, and reports a link
 * loop found during a walk.
 */
#include "sprite/display_list.h"

#include "vm/messages.h"
#include "vm/statements.h"

namespace zelk::sprite {

void insertSprite(ScreenState& screen, Sprite& s, int32_t p) {
    Sprite* before = nullptr; // the sprite that will precede s
    Sprite* after = screen.head;
    // Using <= moves past equal priorities, so the new sprite is placed after them; e.g. with
    // priorities 1, 2, 2, 5 and p = 2 it goes before the 5.
    while (after && after->priority <= p) {
        before = after;
        after = after->next;
    }
    s.previous = before;
    s.next = after;
    if (after) after->previous = &s;
    if (before)
        before->next = &s;
    else
        screen.head = &s;
}

void unlinkSprite(ScreenState& screen, Sprite& s) {
    if (s.previous) s.previous->next = s.next;
    if (s.next) s.next->previous = s.previous;
    // When s was first, the head moves to its successor.
    if (screen.head == &s) screen.head = s.next;
    s.previous = nullptr;
    s.next = nullptr;
}

void reportLinkLoop(Runtime& rt) {
    setWindowTitle(rt, sj("スプライトリンクがループしています"));
}

} // namespace zelk::sprite
