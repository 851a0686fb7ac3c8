/*
 * Registers no drawing commands and leaves the table passed in untouched.
 */
#include "gfx/gfx_state.h"

namespace zelk::gfx {

void registerDrawCommands(CommandTable&) {}

} // namespace zelk::gfx
