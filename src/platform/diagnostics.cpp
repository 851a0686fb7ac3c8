/*
 * Builds the whole line in a string and writes it with one fwrite and a flush; without a
 * destination nothing is written.
 */
#include "platform/diagnostics.h"

#include <string>

namespace zelk::platform {

void Diagnostics::note(std::string_view topic, std::string_view text) const {
    if (!out_) return;
    std::string line = "zelk: ";
    line.append(topic).append(": ").append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

} // namespace zelk::platform
