/*
 * Puts the set-up dialog on screen in an SDL window and runs it until it closes. SDL events are
 * turned into the view's key and mouse calls, and the window is drawn again from the view whenever
 * the picture may have changed. runSetupDialog then reports whether the start button was pressed
 * and which choice was left checked, reading events either from SDL or from a given script.
 */
#include "platform/sdl/setup_dialog_window.h"

#include "platform/text_codec.h"

#include <cstdio>

namespace zelk::platform::sdl {
namespace {

SetupDialogView::Key keyOf(const SDL_Keysym& key) {
    using Key = SetupDialogView::Key;
    switch (key.sym) {
    case SDLK_TAB:
        // Either Shift key turns Tab into Shift+Tab; keypad 8, 2, 4 and 6 act as the arrows.
        return (key.mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
    case SDLK_UP:
    case SDLK_KP_8:
        return Key::Up;
    case SDLK_DOWN:
    case SDLK_KP_2:
        return Key::Down;
    case SDLK_LEFT:
    case SDLK_KP_4:
        return Key::Left;
    case SDLK_RIGHT:
    case SDLK_KP_6:
        return Key::Right;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    default:
        return Key::Other;
    }
}

} // namespace

SetupDialogWindow::SetupDialogWindow(const SetupDialogRequest& request)
    : view_(request), captionUtf8_(cp932ToUtf8(request.caption)),
      surface_(SetupDialogView::kWidth, SetupDialogView::kHeight) {}

bool SetupDialogWindow::open() {
    // The surface is centred on the desktop, and the first picture is drawn at once rather than
    // waiting for an expose.
    if (!surface_.open(captionUtf8_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, nullptr))
        return false;
    redraw();
    return true;
}

void SetupDialogWindow::redraw() {
    surface_.show([this](ArgbPicture& picture) { view_.draw(picture); });
}

SetupDialogView::Outcome SetupDialogWindow::handle(const SDL_Event& event) {
    using Outcome = SetupDialogView::Outcome;
    Outcome outcome = Outcome::Open;
    bool changed = false;
    switch (event.type) {
    case SDL_QUIT:
        return Outcome::Quit;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Quit;
        // Only an expose needs a redraw among window events.
        changed = event.window.event == SDL_WINDOWEVENT_EXPOSED;
        break;
    case SDL_KEYDOWN:
        outcome = view_.key(keyOf(event.key.keysym));
        changed = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            view_.buttonDown(event.button.x, event.button.y);
            changed = true;
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            outcome = view_.buttonUp(event.button.x, event.button.y);
            changed = true;
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion only informs the caller; it does not change the picture.
        if (pointerMoved_) pointerMoved_();
        break;
    default:
        break;
    }
    // No redraw once the outcome closes the dialog.
    if (changed && outcome == Outcome::Open) redraw();
    return outcome;
}

SetupDialogAnswer runSetupDialog(const SetupDialogRequest& request,
                                 const std::function<void()>& pointerMoved,
                                 const std::vector<SDL_Event>* scripted) {
    using Outcome = SetupDialogView::Outcome;
    SetupDialogAnswer answer;
    // If the window cannot open, the caller gets back the choice it passed in.
    answer.displayChecked = request.displayChecked;
    SetupDialogWindow dialog(request);
    if (!dialog.open()) {
        std::fprintf(stderr, "zelk: cannot open the set-up dialog: %s\n", SDL_GetError());
        return answer;
    }
    dialog.setPointerMoved(pointerMoved);
    Outcome outcome = Outcome::Open;
    if (scripted) {
        for (size_t i = 0; i < scripted->size() && outcome == Outcome::Open; ++i)
            outcome = dialog.handle((*scripted)[i]);
        // A script that ends with the dialog still open counts as not started.
        if (outcome == Outcome::Open)
            std::fprintf(stderr, "zelk: event script: the set-up dialog is still open after its "
                                 "events; it is closed\n");
    } else {
        while (outcome == Outcome::Open) {
            SDL_Event event;
            // The 100 ms timeout keeps the loop waking up even when no events arrive.
            if (SDL_WaitEventTimeout(&event, 100)) outcome = dialog.handle(event);
        }
    }
    answer.started = outcome == Outcome::Start;
    // This may be −1 when no choice was checked.
    answer.displayChecked = dialog.view().checked();
    // What the dialog's keys and clicks leave behind is not for the main window.
    SDL_PumpEvents();
    // In SDL's event order this range also covers key releases, text input, and mouse motion and
    // buttons.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    return answer;
}

} // namespace zelk::platform::sdl
