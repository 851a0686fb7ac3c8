/*
 * Carries out the headless user interface: boxes, font dialogs, title changes and opened documents
 * are kept when recording is on and written as one flushed line each to the stream, if any, while
 * answers come from the preset answer instead of a user.
 */
#include "platform/headless/headless_ui.h"

#include "platform/text_codec.h"

namespace zelk::platform {

// Matches the exact lowercase words; anything else gives no value so the caller can reject it.
std::optional<PresetAnswer> parsePresetAnswer(std::string_view text) {
    if (text == "ok") return PresetAnswer::Ok;
    if (text == "cancel") return PresetAnswer::Cancel;
    if (text == "yes") return PresetAnswer::Yes;
    if (text == "no") return PresetAnswer::No;
    return std::nullopt;
}

MessageAnswer HeadlessUi::messageBox(const MessageBoxRequest& request) {
    if (record_) boxes_.push_back(request);
    if (out_) {
        std::fprintf(out_, "[%s] %s\n", toDisplayLine(request.caption).c_str(),
                     toDisplayLine(request.text).c_str());
        std::fflush(out_);
    }
    // The chosen answer applies when the box has that button; otherwise the default.
    switch (request.buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        // Cancel or No choose Cancel; Default, Ok and Yes choose Ok.
        return answer_ == PresetAnswer::Cancel || answer_ == PresetAnswer::No
                   ? MessageAnswer::Cancel
                   : MessageAnswer::Ok;
    // No or Cancel answer No; every other preset, Default included, answers Yes.
    case MessageButtons::YesNo:
        return answer_ == PresetAnswer::No || answer_ == PresetAnswer::Cancel
                   ? MessageAnswer::No
                   : MessageAnswer::Yes;
    }
    // Reached only for a buttons value outside the three named ones.
    return MessageAnswer::Ok;
}

FontDialogAnswer HeadlessUi::fontDialog(const FontDialogRequest& request) {
    FontDialogAnswer answer;
    // Only Ok or Yes make the dialog decided, and the selection comes back unchanged: a request
    // with selected 2 ends on entry 2 either way.
    answer.decided = answer_ == PresetAnswer::Ok || answer_ == PresetAnswer::Yes;
    answer.selected = request.selected;
    MessageBoxRequest box;
    box.caption = request.caption;
    box.text = request.preview + "\n" + request.currentFace + "\n" +
               (answer.decided ? request.decideLabel : request.backLabel);
    if (record_) boxes_.push_back(box);
    if (out_) {
        std::fprintf(out_, "[%s] %s\n", toDisplayLine(box.caption).c_str(),
                     toDisplayLine(box.text).c_str());
        std::fflush(out_);
    }
    return answer;
}

void HeadlessUi::setWindowTitle(std::string_view cp932) {
    title_.assign(cp932);
    if (out_) {
        std::fprintf(out_, "title: %s\n", toDisplayLine(cp932).c_str());
        std::fflush(out_);
    }
}

bool HeadlessUi::openDocument(const OpenRequest& request) {
    if (record_) opened_.push_back(request);
    if (out_) {
        std::fprintf(out_, "open: %s %s\n", request.file.c_str(), request.parameters.c_str());
        std::fflush(out_);
    }
    return true;
}

} // namespace zelk::platform
