#pragma once
#include <string>
#include <vector>

namespace zelk::sound {

// One line each for libvorbis, FLAC, FluidSynth and libsamplerate: the version linked
// at run time and the one built with (from pkg-config), as zelk --version prints them.
std::vector<std::string> soundLibraryVersions();

} // namespace zelk::sound
