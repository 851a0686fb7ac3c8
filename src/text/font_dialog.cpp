/*
 * Builds the font dialog's request from the face list and the current font name, runs the platform
 * dialog and stores the chosen face as the font name.
 */
#include "text/font_dialog.h"

#include "text/face_list.h"
#include "text/text_state.h"
#include "vm/messages.h"

#include <algorithm>

namespace zelk::text {

platform::FontDialogRequest fontDialogRequest(Runtime& rt) {
    TextState& state = textState(rt);
    platform::FontDialogRequest request;
    request.caption = sj("フォント選択");
    request.preview = sj("下のフォントから選んでください");
    request.decideLabel = sj("これで決定");
    request.backLabel = sj("元に戻そう");
    request.faces = listFaces(state.fonts);
    // An exact comparison with the stored font name; a name the list does not hold leaves nothing
    // selected (-1).
    const auto it = std::find(request.faces.begin(), request.faces.end(), rt.env.fontName);
    request.selected =
        it == request.faces.end() ? -1 : static_cast<int>(it - request.faces.begin());
    request.currentFace = rt.env.fontName;
    request.painter = state.painter.get();
    return request;
}

void showFontDialog(Runtime& rt) {
    platform::FontDialogRequest request = fontDialogRequest(rt);
    rt.platform.ui->setCursorVisible(true);
    // The flag is cleared as soon as the dialog returns, whatever its answer.
    if (rt.env.currentScreenMode == 1 && rt.env.useDirect3D != 0) rt.quitDialog = true;
    const platform::FontDialogAnswer answer = rt.platform.ui->fontDialog(request);
    rt.quitDialog = false;
    // The bound check keeps an out-of-range index from the platform layer from reaching the
    // vector.
    if (answer.decided && answer.selected >= 0 &&
        answer.selected < static_cast<int>(request.faces.size()))
        rt.env.fontName = request.faces[static_cast<size_t>(answer.selected)];
}

} // namespace zelk::text
