#pragma once
#include "vm/runtime.h"

#include <string>
#include <string_view>

namespace zelk {

// Loads the object file "obj\<name>.o" into the task and prepares it to run: halted
// cleared, wake-up time now, name set, marker -1.  False (task unchanged but for its
// dropped code) when the file cannot be read.
bool loadScript(Runtime& rt, ScriptTask& task, std::string_view name);

// Points `code` at the block for `path`: from the script cache, read into the cache
// while it has room, or read into a block the task owns once the cache is full.
bool fetchScriptCode(Runtime& rt, ScriptCode& code, std::string_view path);

} // namespace zelk
