/*
 * Shows SDL message boxes of two kinds: the game's boxes, with fixed Japanese labels for each
 * button set, and the runtime's own boxes, with labels the caller gives. Both build the button
 * list in order, with Enter on the first button and Escape on the last. Each button's ID is its
 * index, so SDL's chosen ID maps straight back into the list.
 */
#include "platform/sdl/sdl_message_box.h"

#include "platform/text_codec.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelk::platform::sdl {
namespace {

struct Button {
    MessageAnswer answer;
    const char* label;
};

std::vector<Button> buttonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel:
        return {{MessageAnswer::Ok, "OK"}, {MessageAnswer::Cancel, "キャンセル"}};
    case MessageButtons::YesNo:
        return {{MessageAnswer::Yes, "はい"}, {MessageAnswer::No, "いいえ"}};
    case MessageButtons::Ok:
        break;
    }
    // MessageButtons::Ok, and any value outside the listed cases, gives a single OK button.
    return {{MessageAnswer::Ok, "OK"}};
}

Uint32 iconFlags(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Question:
    case MessageIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageIcon::None:
        break;
    }
    // None, and any value outside the listed cases, asks SDL for no icon.
    return 0;
}

} // namespace

MessageAnswer showMessageBox(SDL_Window* parent, const MessageBoxRequest& request) {
    const std::vector<Button> buttons = buttonsOf(request.buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button ID is its index into buttons, which is how the result is mapped back.
        data.push_back({flags, static_cast<int>(i), buttons[i].label});
    }
    // The converted texts live in named strings, so the c_str pointers stored in box stay valid
    // until the box has been shown.
    const std::string caption = cp932ToUtf8(request.caption);
    const std::string text = cp932ToUtf8(request.text);
    SDL_MessageBoxData box{};
    box.flags = iconFlags(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = parent;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        std::fprintf(stderr, "[%s] %s\n", toDisplayLine(request.caption).c_str(),
                     toDisplayLine(request.text).c_str());
        // The box has been written to standard error instead, and the first button answers.
        chosen = 0;
    }
    // Closing the box without a button counts as Escape.
    if (chosen < 0 || chosen >= static_cast<int>(buttons.size()))
        chosen = static_cast<int>(buttons.size()) - 1;
    return buttons[static_cast<size_t>(chosen)].answer;
}

std::optional<int> askWithButtons(const std::string& title, const std::string& text,
                                  const std::vector<std::string>& buttons) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, static_cast<int>(i), buttons[i].c_str()});
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return std::nullopt;
    // chosen stays -1 when the box is closed without a button, and any ID outside the list also
    // gives -1.
    return chosen >= 0 && chosen < static_cast<int>(buttons.size()) ? chosen : -1;
}

} // namespace zelk::platform::sdl
