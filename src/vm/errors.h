#pragma once
#include <string>
#include <string_view>

namespace zelk {

struct Runtime;
struct ScriptTask;

// All texts are cp932.

// Appends an entry to the error log.
void writeErrorLog(Runtime& rt, std::string_view heading, std::string_view text);
// Shows a warning box over the main window (cursor made visible) and logs it.
void reportMessage(Runtime& rt, std::string_view caption, std::string_view text);
// "<label> in <marker>(<pc>:<name>)".
std::string positionCaption(const ScriptTask& task, std::string_view label);
// Non-fatal: box and log entry with the script position; the script goes on.
void scriptWarning(Runtime& rt, ScriptTask& task, std::string_view text, std::string_view label);
// Fatal: box and log entry, the task halts, the main window is destroyed and the run
// ends (the main loop sees the quit flag and shuts down).  Only the first fatal error
// of a run is reported.
void scriptError(Runtime& rt, ScriptTask& task, std::string_view text, std::string_view label);
// The close confirmation; true when the player chose OK.
bool confirmQuit(Runtime& rt);

} // namespace zelk
