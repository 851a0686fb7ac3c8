/*
 * Registers built-in functions and system commands into a command table.
 */
#pragma once
#include "vm/runtime.h"

namespace zelk {

void registerBuiltinFunctions(CommandTable& table);
void registerSystemCommands(CommandTable& table);

} // namespace zelk
