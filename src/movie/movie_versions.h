#pragma once
#include <string>

namespace zelk::movie {

// One line for FFmpeg: its release and the libavformat and libavcodec versions linked
// at run time, and the libavcodec version built with, as zelk --version prints them.
std::string movieLibraryVersion();

} // namespace zelk::movie
