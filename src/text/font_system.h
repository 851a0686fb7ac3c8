#pragma once
#include "platform/diagnostics.h"
#include "text/glyph_bitmap.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelk::text {

// What SystemFontsPreload loads (font_faces.h).
struct PreloadedFonts;

// The system's fontconfig configuration (files, rules and font caches) loaded on a
// thread of its own from the moment this is made, with the tables of the installed
// Japanese faces that the face list reads, so that a run's start goes on meanwhile
// (the window system opens); the font system given it takes what was loaded instead
// of loading it itself.
class SystemFontsPreload {
  public:
    SystemFontsPreload();
    ~SystemFontsPreload(); // waits for the thread
    SystemFontsPreload(const SystemFontsPreload&) = delete;
    SystemFontsPreload& operator=(const SystemFontsPreload&) = delete;

    // Waits until everything is loaded and hands it over; nullptr when it was taken
    // before.
    std::unique_ptr<PreloadedFonts> take();

  private:
    std::mutex mutex_;
    std::unique_ptr<PreloadedFonts> loaded_;
    std::thread thread_;
};

// Where the fonts come from.
struct FontOptions {
    // The system's fontconfig configuration and fonts (FONTCONFIG_FILE and the rest of
    // fontconfig's environment apply).  Off: only the folders below.
    bool systemFonts = true;
    // More folders of font files.
    std::vector<std::string> fontFolders;
    // More fontconfig configuration (an XML document), loaded after our own aliases.
    std::string extraConfig;
    // --verbose: which face file each face name is drawn with, and why.
    platform::Diagnostics notes;
    // The system configuration, being loaded already (with systemFonts only).
    std::shared_ptr<SystemFontsPreload> preload;
};

// A font as a Windows program describes it (the parts that matter for glyphs).
struct FontDescription {
    // Face name in cp932.  A name that begins with "@" is the vertical variant of the
    // face: its two-byte characters are turned 90 degrees counter-clockwise, with the
    // face's vertical alternates.
    std::string face;
    // > 0: the cell height (ascender - descender); < 0: minus the character height
    // (one em); 0: no glyphs.  Pixels.
    int64_t height = 0;
    // The average character width (the face's xAvgCharWidth) in pixels; 0 keeps the
    // face's own proportions; the sign is ignored.
    int64_t width = 0;
};

// A 2 x 2 glyph matrix, applied as (x, y) -> (xx x + xy y, yx x + yy y) in the glyph's
// coordinates (y upwards).
struct GlyphMatrix {
    int xx = 1, xy = 0, yx = 0, yy = 1;
    static GlyphMatrix identity() { return {}; }
    // Turns a glyph 90 degrees clockwise: (x, y) -> (y, -x), its top to the right.
    static GlyphMatrix clockwise() { return {0, 1, -1, 0}; }
    bool operator==(const GlyphMatrix&) const = default;
};

// What fontconfig knows of one installed face, and what its tables say.
struct FaceFacts {
    std::vector<std::string> families;    // UTF-8 names
    std::vector<std::string> familyLangs; // the language of each name ("" unknown)
    std::string format;                   // fontconfig's font format ("TrueType", "CFF", ...)
    bool outline = false;
    bool hasOs2 = false;
    uint32_t codePageRange1 = 0;  // OS/2 ulCodePageRange1
    bool postFixedPitch = false;  // 'post' isFixedPitch
    uint8_t panoseProportion = 0; // OS/2 PANOSE bProportion
};

// Glyphs and faces for one runtime: FreeType for glyphs, fontconfig to find faces by
// name (with our own aliases of the Windows faces), HarfBuzz for vertical alternates.
// Faces, sizes and rendered glyphs are cached, each cache bounded; the output never
// depends on what is cached.  Everything starts on first use.
class FontSystem {
  public:
    explicit FontSystem(FontOptions options = {});
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // The glyph of a cp932 character code (one byte, or lead byte * 256 + trail byte)
    // in the font, through the glyph matrix.  An empty glyph when no face, no size or
    // no glyph can be had.  The reference stays valid until the next call.
    const Glyph& glyph(const FontDescription& font, uint32_t code, const GlyphMatrix& matrix);

    // Every installed face that may be a Japanese face, in fontconfig's order, with the
    // facts the face list filters on.
    std::vector<FaceFacts> installedFaces();

    // Empties the face, size and glyph caches (benchmarks of cold drawing).
    void clearCaches();
    // Bytes of the glyph cache now (never much above kGlyphCacheBytes).
    size_t cachedGlyphBytes() const { return glyphBytes_; }

    // Limits: the largest font size in pixels (height or width) that glyphs are made
    // for, and the bytes of rendered glyphs kept.
    static constexpr int64_t kMaxFontPixels = 4096;
    static constexpr size_t kGlyphCacheBytes = size_t(8) << 20;
    static constexpr size_t kMaxFaces = 16;
    static constexpr size_t kMaxNames = 64;
    static constexpr size_t kMaxSizesPerFace = 8;

    struct Impl;

  private:
    struct GlyphKey {
        std::string face;
        int64_t height, width;
        uint32_t code;
        GlyphMatrix matrix;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& k) const;
    };
    struct CachedGlyph {
        GlyphKey key;
        Glyph glyph;
    };

    Glyph render(const FontDescription& font, uint32_t code, const GlyphMatrix& matrix);
    static size_t entryBytes(const Glyph& glyph, const GlyphKey& key);

    FontOptions options_;
    std::unique_ptr<Impl> impl_;
    std::list<CachedGlyph> glyphs_; // most recently used first
    std::unordered_map<GlyphKey, std::list<CachedGlyph>::iterator, GlyphKeyHash> glyphIndex_;
    size_t glyphBytes_ = 0;
    Glyph empty_;
};

} // namespace zelk::text
