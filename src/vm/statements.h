#pragma once
#include "vm/runtime.h"

#include <string_view>

namespace zelk {

void registerStatements(CommandTable& table);
// Sets the title text (at most 1023 bytes are kept) and the main window's title.
void setWindowTitle(Runtime& rt, std::string_view cp932);

} // namespace zelk
