/*
 * Implements the user interface on SDL, forwarding cursor, input-method and window calls to the
 * shared objects. Once replay() has been called, the message pump and every dialog switch to the
 * scripted run. Script events are routed when their time comes and real input events are dropped.
 * Boxes and dialogs are answered and written by a HeadlessUi reporter, taking the script's answers
 * in order and then the preset answer.
 */
#include "platform/sdl/sdl_ui.h"

#include "platform/sdl/event_router.h"
#include "platform/sdl/font_dialog_window.h"
#include "platform/sdl/sdl_cursor.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_text_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/setup_dialog_window.h"
#include "platform/text_codec.h"

namespace zelk::platform::sdl {

void SdlUi::replay(EventScript script, Clock& clock, std::FILE* log, PresetAnswer answer) {
    replay_ = std::make_unique<Replay>();
    replay_->script = std::move(script);
    replay_->clock = &clock;
    // Event times in the script are measured from this moment.
    replay_->startMs = clock.nowMs();
    replay_->fallback = answer;
    replay_->reporter = std::make_unique<HeadlessUi>(log, answer);
    replay_->log = log;
    // Pointer reads then use the positions that scripted moves report, not the desktop pointer.
    input_.followSystemPointer(false);
}

MessageAnswer SdlUi::messageBox(const MessageBoxRequest& request) {
    if (replay_) {
        // The scripted answers are for boxes that offer a choice.
        Replay& r = *replay_;
        const auto& answers = r.script.answers;
        const bool choice = request.buttons != MessageButtons::Ok;
        // Only boxes with a choice use up a scripted answer. A plain OK box takes the fallback and
        // leaves the next answer for the next choice.
        r.reporter->setAnswer(choice && r.nextAnswer < answers.size() ? answers[r.nextAnswer++]
                                                                      : r.fallback);
        return r.reporter->messageBox(request);
    }
    SDL_Window* parent = request.ownedByMainWindow ? window_.handle() : nullptr;
    return showMessageBox(parent, request);
}

bool SdlUi::openDocument(const OpenRequest& request) {
    if (replay_) return replay_->reporter->openDocument(request);
    return SDL_OpenURL(request.url.c_str()) == 0;
}

FontDialogAnswer SdlUi::fontDialog(const FontDialogRequest& request) {
    if (replay_) {
        Replay& r = *replay_;
        const auto& answers = r.script.answers;
        // Unlike message boxes, every font dialog takes the next scripted answer while any remain.
        r.reporter->setAnswer(r.nextAnswer < answers.size() ? answers[r.nextAnswer++] : r.fallback);
        return r.reporter->fontDialog(request);
    }
    // Events arriving while the dialog runs still go through the router, and the second callback
    // shows the cursor.
    return runFontDialog(
        window_.handle(), request, [this](const SDL_Event& event) { router_.route(event); },
        [this] { cursor_.setVisible(true); });
}

SetupDialogAnswer SdlUi::setupDialog(const SetupDialogRequest& request) {
    auto pointerMoved = [this] { cursor_.setVisible(true); };
    if (!replay_) return runSetupDialog(request, pointerMoved);
    const Replay& r = *replay_;
    // Without setup events, the base class's answer stands.
    if (r.script.setupEvents.empty()) return UserInterface::setupDialog(request);
    const SetupDialogAnswer answer = runSetupDialog(request, pointerMoved, &r.script.setupEvents);
    if (r.log) {
        // Only indexes 0 to 2 name a display label; any other index leaves the first logged line
        // empty.
        const bool checked = answer.displayChecked >= 0 && answer.displayChecked < 3;
        const std::string text =
            (checked ? request.displayLabels[static_cast<size_t>(answer.displayChecked)] : "") +
            "\n" + (answer.started ? request.startLabel : request.quitLabel);
        std::fprintf(r.log, "[%s] %s\n", toDisplayLine(request.caption).c_str(),
                     toDisplayLine(text).c_str());
        std::fflush(r.log);
    }
    return answer;
}

void SdlUi::setWindowTitle(std::string_view cp932) {
    window_.setTitle(cp932);
    if (replay_) replay_->reporter->setWindowTitle(cp932);
}

void SdlUi::replayDueEvents() {
    Replay& r = *replay_;
    const uint64_t now = r.clock->nowMs() - r.startMs;
    // Routes, in order, the events due by now, in milliseconds since the replay started. E.g. at
    // 500, an event at 500 is routed and one at 501 waits.
    while (r.next < r.script.events.size() && r.script.events[r.next].ms <= now) {
        // Taken before it is handled: handling may pump messages again.
        const SDL_Event event = r.script.events[r.next++].event;
        // Without text input the system delivers no text.
        const bool text = event.type == SDL_TEXTINPUT || event.type == SDL_TEXTEDITING;
        // Text events are dropped while text input is stopped.
        if (text && !text_.active()) continue;
        router_.route(event);
    }
}

void SdlUi::pumpMessages() {
    if (replay_) replayDueEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (replay_) {
            // The script is the only user; the window system may still ask for repaints
            // and end the program.
            const bool expose =
                event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED;
            if (!expose && event.type != SDL_QUIT) continue;
        }
        router_.route(event);
    }
}

bool SdlUi::mainWindowActive() {
    return window_.active();
}

bool SdlUi::mainWindowExists() {
    return window_.exists();
}

void SdlUi::destroyMainWindow() {
    window_.destroy();
}

void SdlUi::setCursorVisible(bool visible) {
    cursor_.setVisible(visible);
}

void SdlUi::setCursorShape(int shape) {
    cursor_.setShape(shape);
}

void SdlUi::setMousePosition(int x, int y) {
    const int s = window_.scale();
    // Warps the pointer to the game point times the scale, then records the same spot as an event
    // would. Reads therefore agree during a replay and when there is no window.
    if (window_.handle()) SDL_WarpMouseInWindow(window_.handle(), x * s, y * s);
    input_.pointerMoved(x * s, y * s);
}

void SdlUi::imeSetPosition(int x, int y) {
    text_.setPosition(x, y, window_.scale());
}

void SdlUi::imeOpen() {
    text_.open();
}

void SdlUi::imeClose() {
    text_.close();
}

bool SdlUi::imeComposing() {
    return text_.composing();
}

} // namespace zelk::platform::sdl
