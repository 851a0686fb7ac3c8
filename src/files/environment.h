#pragma once
#include "vm/runtime.h"

namespace zelk::files {

// The environment file of a run, in its save folder (see config/env_file.h).  The
// start-up sequence reads it, writes the running marker once the first script is
// loaded, and writes the settings back at a normal end.
void readEnvironmentFile(Runtime& rt);
void writeRunningMarker(Runtime& rt);
void writeEnvironmentFile(Runtime& rt);

} // namespace zelk::files
