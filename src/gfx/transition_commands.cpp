#include "gfx/gfx_state.h"

namespace zelk::gfx {

// Registers the transition copy commands written so far.
void registerTransitionCommands(CommandTable&) {}

} // namespace zelk::gfx
