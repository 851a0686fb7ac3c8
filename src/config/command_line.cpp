/*
 * Turns the game's command-line tokens into a GameCommandLine. Each token is cut to 259 characters
 * before it is read.
 */
#include "config/command_line.h"

#include <cstdlib>

namespace zelk::config {

GameCommandLine applyCommandLine(const std::vector<std::string>& tokens) {
    GameCommandLine out;
    for (std::string token : tokens) {
        if (token.size() > 259) token.resize(259);  // tokens live in 260-byte buffers
        if (token.empty()) continue;
        if (token[0] == '-') {
            // "-cd" is tested before "-v". "-cdDISC" gives "DISC", "-v120" gives 120, and "-vx"
            // gives 0 because strtoll reads no digits.
            if (token.compare(1, 2, "cd") == 0)
                out.discMarker = token.substr(3);
            else if (token.compare(1, 1, "v") == 0)
                out.poolCapacity = static_cast<int64_t>(std::strtoll(token.c_str() + 2, nullptr, 10));
            continue;
        }
        out.baseFolder = token;
    }
    return out;
}

} // namespace zelk::config
