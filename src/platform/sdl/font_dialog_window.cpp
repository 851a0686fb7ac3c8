/*
 * Puts the font dialog view into an SDL window of its own and runs it modally. runFontDialog opens
 * a FontDialogWindow, then waits for events and routes each one: events the dialog owns go to
 * handle, which turns SDL keys, left clicks and wheel notches into calls on the view and redraws
 * while the outcome stays Open. Exposure of another window is passed to the main window's repaint
 * callback, and SDL_QUIT is only remembered and pushed back once the dialog window is gone. The
 * answer carries the view's selection and whether the dialog ended by deciding.
 */
#include "platform/sdl/font_dialog_window.h"

#include "platform/text_codec.h"

#include <cstdio>

namespace zelk::platform::sdl {
namespace {

// Keypad 8 and 2 also move up and down; any unmapped key becomes Other, which the view still
// receives, and handle redraws after every key down.
FontDialogView::Key keyOf(SDL_Keycode key) {
    using Key = FontDialogView::Key;
    switch (key) {
    case SDLK_UP:
    case SDLK_KP_8:
        return Key::Up;
    case SDLK_DOWN:
    case SDLK_KP_2:
        return Key::Down;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    default:
        return Key::Other;
    }
}

// Picks the window id from the event's member for its type; types without one get all bits set,
// which is not 0, so owns accepts them only if that equals the dialog's id.
Uint32 eventWindowId(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_TEXTEDITING:
        return e.edit.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        return 0xFFFFFFFFu; // not a window's event
    }
}

} // namespace

// The request is held by reference here and in the view, so it must outlive the window.
FontDialogWindow::FontDialogWindow(SDL_Window* owner, const FontDialogRequest& request)
    : owner_(owner), request_(request), view_(request),
      surface_(FontDialogView::kWidth, FontDialogView::kHeight) {}

bool FontDialogWindow::open() {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (owner_) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        SDL_GetWindowPosition(owner_, &ox, &oy);
        SDL_GetWindowSize(owner_, &ow, &oh);
        // Centres the dialog over the owner in screen coordinates: an owner at (100, 50) sized 800
        // x 600 gives x = 100 + (800 - 360) / 2 = 320 and y = 50 + (600 - 356) / 2 = 172. Without
        // an owner SDL centres it on the screen.
        x = ox + (ow - FontDialogView::kWidth) / 2;
        y = oy + (oh - FontDialogView::kHeight) / 2;
    }
    // The caption is converted from CP932 to UTF-8 for SDL, and the first picture is drawn
    // straight after the window opens.
    if (!surface_.open(cp932ToUtf8(request_.caption), x, y, SDL_WINDOW_SKIP_TASKBAR, owner_))
        return false;
    redraw();
    return true;
}

bool FontDialogWindow::owns(const SDL_Event& event) const {
    const Uint32 id = eventWindowId(event);
    // Id 0 counts as the dialog's only for input events; a window event with id 0 is not taken, so
    // it cannot close or expose the dialog.
    return id == windowId() || (id == 0 && event.type != SDL_WINDOWEVENT);
}

void FontDialogWindow::redraw() {
    surface_.show([this](ArgbPicture& picture) { view_.draw(picture); });
}

FontDialogView::Outcome FontDialogWindow::handle(const SDL_Event& event) {
    using Outcome = FontDialogView::Outcome;
    Outcome outcome = Outcome::Open;
    bool changed = false;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // The close box ends the dialog as Back at once, with no redraw; an exposure only asks for
        // one.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Back;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) changed = true;
        break;
    case SDL_KEYDOWN:
        outcome = view_.key(keyOf(event.key.keysym.sym));
        changed = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            outcome = view_.press(event.button.x, event.button.y);
            changed = true;
        }
        break;
    case SDL_MOUSEWHEEL: {
        // SDL marks flipped wheels with the direction flag, so the sign is turned back to keep
        // positive meaning up for the view.
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        view_.wheel(notches);
        changed = true;
        break;
    }
    case SDL_MOUSEMOTION:
        // Mouse motion only reaches the callback; it never redraws.
        if (pointerMoved_) pointerMoved_();
        break;
    default:
        break;
    }
    // A key or click that ends the dialog skips the redraw, since the loop then stops and the
    // window goes away.
    if (changed && outcome == Outcome::Open) redraw();
    return outcome;
}

FontDialogAnswer runFontDialog(SDL_Window* owner, const FontDialogRequest& request,
                               const std::function<void(const SDL_Event&)>& mainWindowRepaint,
                               const std::function<void()>& pointerMoved) {
    FontDialogAnswer answer;
    // Until the dialog ends, the answer holds the request's selection; a failed open returns it
    // with only that set.
    answer.selected = request.selected;
    bool quitLater = false;
    {
        FontDialogWindow dialog(owner, request);
        if (!dialog.open()) {
            std::fprintf(stderr, "zelk: cannot open the font dialog: %s\n", SDL_GetError());
            return answer;
        }
        dialog.setPointerMoved(pointerMoved);
        FontDialogView::Outcome outcome = FontDialogView::Outcome::Open;
        while (outcome == FontDialogView::Outcome::Open) {
            SDL_Event event;
            // The 100 ms timeout lets the loop go round without events; a timeout simply waits
            // again.
            if (!SDL_WaitEventTimeout(&event, 100)) continue;
            if (event.type == SDL_QUIT) {
                // SDL_QUIT does not end the dialog; it is kept and re-posted afterwards.
                quitLater = true;
            } else if (dialog.owns(event)) {
                outcome = dialog.handle(event);
            } else if (event.type == SDL_WINDOWEVENT &&
                       event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The main window is disabled while the dialog runs; it is only repainted.
                if (mainWindowRepaint) mainWindowRepaint(event);
            }
        }
        // Back from Escape, the back button or the close box gives decided false; the selection is
        // read either way.
        answer.decided = outcome == FontDialogView::Outcome::Decide;
        answer.selected = dialog.view().selected();
    }
    // The request to end the program goes back into the queue for the main window.
    if (quitLater) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return answer;
}

} // namespace zelk::platform::sdl
