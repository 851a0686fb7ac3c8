/*
 * Builds the three version lines for FreeType, fontconfig and HarfBuzz, each pairing the version
 * reported by the library linked at run time with the one from the headers compiled in, so a
 * mismatch between them shows.
 */
#include "text/font_versions.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace zelk::text {

std::vector<std::string> fontLibraryVersions() {
    auto dotted = [](int major, int minor, int patch) {
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    };
    std::vector<std::string> lines;

    // FreeType tells its version only through a library instance.
    std::string freetype = "?";
    FT_Library library = nullptr;
    // When FreeType cannot start, its run-time part stays "?" while the built-with part is still
    // printed.
    if (FT_Init_FreeType(&library) == 0) {
        FT_Int major = 0, minor = 0, patch = 0;
        FT_Library_Version(library, &major, &minor, &patch);
        freetype = dotted(major, minor, patch);
        FT_Done_FreeType(library);
    }
    lines.push_back("FreeType " + freetype + " (built with " +
                    dotted(FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH) + ")");

    // fontconfig's number is major * 10000 + minor * 100 + revision.
    const int fc = FcGetVersion();
    // For example 21400 gives 21400 / 10000 = 2, 21400 / 100 % 100 = 14 and 21400 % 100 = 0,
    // printed as 2.14.0.
    lines.push_back("fontconfig " + dotted(fc / 10000, fc / 100 % 100, fc % 100) + " (built with " +
                    dotted(FC_MAJOR, FC_MINOR, FC_REVISION) + ")");

    lines.push_back(std::string("HarfBuzz ") + hb_version_string() +
                    " (built with " HB_VERSION_STRING ")");
    return lines;
}

} // namespace zelk::text
