#pragma once
#include "vm/commands.h"

namespace zelk::sprite {

// Registration of each family of the commands of group 0x300 (called by attachSprites).
void registerSpriteCommands(CommandTable& table); // spset, spmove, spget, spreset, ...
void registerGroupCommands(CommandTable& table);  // spgroup, spwave
void registerHitCommand(CommandTable& table);     // sphit
void registerScreenCommands(CommandTable& table); // screen, screenmode

} // namespace zelk::sprite
