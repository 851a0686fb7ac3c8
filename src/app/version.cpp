/*
 * Builds the text of --version. The first line is the project's version number, followed by one
 * line per library, gathered from each part's own version function. The order is fixed: SDL when
 * the build has it, then the PNG library, fonts, sound and movies.
 */
#include "app/version.h"

#include "movie/movie_versions.h"
#include "picture/png_file.h"
#include "sound/sound_versions.h"
#include "text/font_versions.h"

#ifdef ZELK_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace zelk::app {

const char* versionNumber() {
    return ZELK_VERSION;
}

std::vector<std::string> libraryVersionLines() {
    std::vector<std::string> lines;
#ifdef ZELK_HAVE_SDL
    lines.push_back(platform::sdl::libraryVersion());
#endif
    lines.push_back(picture::pngLibraryVersion());
    for (std::string& line : text::fontLibraryVersions())
        lines.push_back(std::move(line));
    for (std::string& line : sound::soundLibraryVersions())
        lines.push_back(std::move(line));
    for (std::string& line : movie::movieLibraryVersions())
        lines.push_back(std::move(line));
    return lines;
}

std::string versionText() {
    std::string text = std::string("zelk ") + versionNumber() + "\n";
    // Every line, the last one included, ends with a line feed.
    for (const std::string& line : libraryVersionLines())
        text += line + "\n";
    return text;
}

} // namespace zelk::app
