/*
 * Returns the codec module's movie-library version lines, or one line saying why that module could
 * not be loaded.
 */
#include "movie/movie_versions.h"

#include "codecs/codec_loader.h"

namespace zelk::movie {

std::vector<std::string> movieLibraryVersions() {
    std::string why;
    if (const codecs::CodecModule* module = codecs::codecModule(&why))
        return module->movieLibraryVersions();
    return {"FFmpeg: not loaded (" + why + ")"};
}

} // namespace zelk::movie
