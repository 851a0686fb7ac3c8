#pragma once
#include <cstdint>
#include <string>

namespace zelk::sound {

// The name the sound error box appends for a result code, with its line feed
// ("DSERR_NODRIVER\n"; "UNKNOWN\n" for codes without a name).
std::string soundResultName(uint32_t code);

} // namespace zelk::sound
