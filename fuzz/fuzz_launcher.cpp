// The launcher's outside inputs: the list of recent games (a file anyone may edit) and
// a dialog program's answer.
#include "app/game_chooser.h"
#include "app/recent_games.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& folder : zelk::app::RecentGames::parse(text))
        if (folder.empty() || folder[0] != '/') std::abort();
    if (size > 0) {
        const size_t offers = data[0] % 16;
        if (auto offer = zelk::app::offerOfAnswer(text.substr(1), offers))
            if (*offer != zelk::app::kAnotherFolder && *offer >= offers) std::abort();
    }
    return 0;
}
