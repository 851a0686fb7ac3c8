#pragma once
#include "vm/error_log.h"

#include <string>
#include <string_view>

namespace zelk {

struct Runtime;
struct ScriptTask;

// All texts are cp932.

// Script text that becomes part of a message (a file or script name) goes through
// escapeControlBytes first, so that it cannot add lines to the box or the log.  Where
// the whole text is the script's, pass TextOrigin::Script instead: the box shows it as
// it is and the log escapes its line feeds.

// Appends an entry to the error log.
void writeErrorLog(Runtime& rt, std::string_view heading, std::string_view text,
                   TextOrigin origin = TextOrigin::Runtime);
// Shows a warning box over the main window (cursor made visible) and logs it.
void reportMessage(Runtime& rt, std::string_view caption, std::string_view text,
                   TextOrigin origin = TextOrigin::Runtime);
// "<label> in <marker>(<pc>:<name>)".
std::string positionCaption(const ScriptTask& task, std::string_view label);
// Non-fatal: box and log entry with the script position; the script goes on.
void scriptWarning(Runtime& rt, ScriptTask& task, std::string_view text, std::string_view label,
                   TextOrigin origin = TextOrigin::Runtime);
// Fatal: box and log entry, the task halts, the main window is destroyed and the run
// ends (the main loop sees the quit flag and shuts down).  Only the first fatal error
// of a run is reported.
void scriptError(Runtime& rt, ScriptTask& task, std::string_view text, std::string_view label);
// The close confirmation; true when the player chose OK.
bool confirmQuit(Runtime& rt);

} // namespace zelk
