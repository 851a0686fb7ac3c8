/*
 * Registers no copy commands, and the table it is given stays unchanged.
 */
#include "gfx/gfx_state.h"

namespace zelk::gfx {

void registerCopyCommands(CommandTable&) {}

} // namespace zelk::gfx
