/*
 * Shows script warnings and errors in message boxes and records them in the error log.
 * reportMessage makes the cursor visible, shows an OK warning box, clears quitDialog and then
 * logs. scriptWarning and scriptError add a caption with the task's marker, pc and name. Once
 * rt.fatalRaised is set, later warnings and errors show nothing. confirmQuit brackets its
 * OK/Cancel box with the same cursor and quitDialog steps.
 */
#include "vm/errors.h"

#include "vm/messages.h"
#include "vm/runtime.h"

namespace zelk {
namespace {

void showCursorForBox(Runtime& rt) {
    rt.platform.ui->setCursorVisible(true);
    // quitDialog becomes true only when screen mode is 1 and useDirect3D is nonzero; each caller
    // resets it to false once its box returns.
    if (rt.env.currentScreenMode == 1 && rt.env.useDirect3D != 0) rt.quitDialog = true;
}

} // namespace

void writeErrorLog(Runtime& rt, std::string_view heading, std::string_view text, TextOrigin origin) {
    rt.errorLog.write(heading, text, origin);
}

void reportMessage(Runtime& rt, std::string_view caption, std::string_view text, TextOrigin origin) {
    showCursorForBox(rt);
    platform::MessageBoxRequest box;
    box.caption.assign(caption);
    box.text.assign(text);
    box.buttons = platform::MessageButtons::Ok;
    box.icon = platform::MessageIcon::Warning;
    rt.platform.ui->messageBox(box);
    rt.quitDialog = false;
    writeErrorLog(rt, caption, text, origin);
}

std::string positionCaption(const ScriptTask& task, std::string_view label) {
    // A task without a name shows "(null)". For example, label "Error", marker 3, pc 120 and name
    // "main" give "Error in 3(120:main)".
    std::string name = task.name ? *task.name : std::string("(null)");
    // Printing with %.*s and the view's size means the label need not end in a NUL.
    return format("%.*s in %d(%d:%s)", static_cast<int>(label.size()), label.data(),
                  task.marker, task.code.pc, name.c_str());
}

void scriptWarning(Runtime& rt, ScriptTask& task, std::string_view text, std::string_view label,
                   TextOrigin origin) {
    if (rt.fatalRaised) return;
    reportMessage(rt, positionCaption(task, label), text, origin);
}

void scriptError(Runtime& rt, ScriptTask& task, std::string_view text, std::string_view label) {
    // Halting comes before the fatalRaised test, so a task that hits a later fatal error still
    // stops, even though no second box appears.
    task.halted = true;
    if (rt.fatalRaised) return;
    rt.fatalRaised = true;
    reportMessage(rt, positionCaption(task, label), text);
    rt.platform.ui->pumpMessages();
    // Destroying the main window ends the run: the quit flag stops the interpreter at
    // once, and the main loop releases everything after the failing command returned.
    rt.platform.ui->destroyMainWindow();
    // The quit flag is set only after the main window has been destroyed.
    rt.quitFlag = 2;
}

bool confirmQuit(Runtime& rt) {
    showCursorForBox(rt);
    platform::MessageBoxRequest box;
    box.caption = sj("ホザメル");
    box.text = sj("ホザメルを終了します");
    box.buttons = platform::MessageButtons::OkCancel;
    box.icon = platform::MessageIcon::Question;
    box.foreground = true;
    auto answer = rt.platform.ui->messageBox(box);
    rt.quitDialog = false;
    return answer == platform::MessageAnswer::Ok;
}

} // namespace zelk
