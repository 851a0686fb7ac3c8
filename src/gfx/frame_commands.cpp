/*
 * Registers no frame commands and leaves the table passed in untouched.
 */
#include "gfx/gfx_state.h"

namespace zelk::gfx {

void registerFrameCommands(CommandTable&) {}

} // namespace zelk::gfx
