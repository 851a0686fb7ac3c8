#pragma once
// FreeType, fontconfig and HarfBuzz objects of the font system (private to the text
// library).
#include "text/font_system.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace zelk::text {

// One face file opened with FreeType, with the sizes made of it so far.
struct LoadedFace {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr; // for the vertical alternates
    FT_Long averageWidth = 0;    // xAvgCharWidth, font units (> 0)
    FT_Long cellUnits = 0;       // ascender - descender, font units (> 0)

    struct Size {
        FT_Fixed xScale, yScale;
        FT_Size size;
    };
    std::list<Size> sizes; // most recently used first

    ~LoadedFace();
};

// The outline tables a face listing looks at, read once per face file.
struct TableFacts {
    bool hasOs2 = false;
    uint32_t codePageRange1 = 0;
    bool postFixedPitch = false;
    uint8_t panoseProportion = 0;
};

struct FontSystem::Impl {
    FontOptions options;
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    bool started = false;

    using FileKey = std::pair<std::string, int>;
    std::map<FileKey, std::unique_ptr<LoadedFace>> faces;
    std::unordered_map<std::string, LoadedFace*> names; // nullptr: nothing usable
    std::map<FileKey, TableFacts> tables;

    explicit Impl(FontOptions o) : options(std::move(o)) {}
    ~Impl();

    // Starts FreeType and fontconfig on first use; false when either cannot start.
    bool start();
    // The face drawn for a face name (cp932, without "@"): the installed face of that
    // name, or the closest one fontconfig finds.  nullptr when there is none.
    LoadedFace* faceNamed(const std::string& nameCp932);
    // --verbose: the face file fontconfig chose for a name (UTF-8), and why.
    void noteFaceChoice(const std::string& name, FcPattern* match, bool usable) const;
    // A size of the face with these scales (16.16, 26.6 pixels per font unit), made
    // current; nullptr when FreeType refuses it.
    FT_Size activeSize(LoadedFace& face, FT_Fixed xScale, FT_Fixed yScale);
    TableFacts tableFacts(const std::string& file, int index);
    void dropFaces();
};

// What SystemFontsPreload loads on its thread.
struct PreloadedFonts {
    FcConfig* config = nullptr; // nullptr: fontconfig failed
    std::map<std::pair<std::string, int>, TableFacts> tables;
    ~PreloadedFonts();
};

// Our own fontconfig rules: the Windows Japanese faces that games name, mapped to the
// free faces that stand in for them.
extern const char* const kFaceAliasesXml;

} // namespace zelk::text
