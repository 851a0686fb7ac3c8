#pragma once
#include <string>
#include <vector>

namespace zelk::movie {

// One line each for FFmpeg's libavformat and libavcodec: the version linked at run time
// and the one built with, as zelk --version prints them.
std::vector<std::string> movieLibraryVersions();

} // namespace zelk::movie
