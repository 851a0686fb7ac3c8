#include "platform/sdl/setup_dialog_window.h"

#include "platform/text_codec.h"

#include <cstdio>

namespace zelk::platform::sdl {
namespace {

SetupDialogView::Key keyOf(const SDL_Keysym& key) {
    using Key = SetupDialogView::Key;
    switch (key.sym) {
    case SDLK_TAB:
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
      picture_(static_cast<size_t>(SetupDialogView::kWidth) * SetupDialogView::kHeight, 0) {}

SetupDialogWindow::~SetupDialogWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SetupDialogWindow::open() {
    window_ = SDL_CreateWindow(captionUtf8_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               SetupDialogView::kWidth, SetupDialogView::kHeight, SDL_WINDOW_SHOWN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 SetupDialogView::kWidth, SetupDialogView::kHeight);
    if (!texture_) return false;
    SDL_RaiseWindow(window_);
    redraw();
    return true;
}

void SetupDialogWindow::redraw() {
    ArgbPicture picture{picture_.data(), SetupDialogView::kWidth, SetupDialogView::kHeight,
                        SetupDialogView::kWidth};
    view_.draw(picture);
    SDL_UpdateTexture(texture_, nullptr, picture_.data(), SetupDialogView::kWidth * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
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
        if (pointerMoved_) pointerMoved_();
        break;
    default:
        break;
    }
    if (changed && outcome == Outcome::Open) redraw();
    return outcome;
}

bool SetupDialogWindow::readPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           pixels.data(), width * 4) == 0;
    SDL_RenderPresent(renderer_);
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    return read;
}

SetupDialogAnswer runSetupDialog(const SetupDialogRequest& request,
                                 const std::function<void()>& pointerMoved,
                                 const std::vector<SDL_Event>* scripted) {
    using Outcome = SetupDialogView::Outcome;
    SetupDialogAnswer answer;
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
        if (outcome == Outcome::Open)
            std::fprintf(stderr, "zelk: event script: the set-up dialog is still open after its "
                                 "events; it is closed\n");
    } else {
        while (outcome == Outcome::Open) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 100)) outcome = dialog.handle(event);
        }
    }
    answer.started = outcome == Outcome::Start;
    answer.displayChecked = dialog.view().checked();
    // What the dialog's keys and clicks leave behind is not for the main window.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    return answer;
}

} // namespace zelk::platform::sdl
