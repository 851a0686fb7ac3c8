#include "gfx/gfx_state.h"

namespace zelk::gfx {

// Registers the geometric copy commands written so far.
void registerGeometricCommands(CommandTable&) {}

} // namespace zelk::gfx
