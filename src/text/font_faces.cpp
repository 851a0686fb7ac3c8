/*
 * Connects the text subsystem to fontconfig and FreeType: it finds installed faces, reads the OS/2
 * and post facts the face list needs, and opens faces and sizes for drawing. SystemFontsPreload
 * runs fontconfig's start-up and the table reads on its own thread. FontSystem::Impl::start takes
 * that result once or builds its own configuration, then adds the font folders, the face aliases
 * and any extra configuration. faceNamed, activeSize and tableFacts each keep a bounded cache that
 * is cleared or trimmed when full, and start must succeed before they use the library.
 */
#include "text/font_faces.h"

#include "platform/text_codec.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H
#include <hb-ft.h>

#include <cstdio>
#include <utility>

namespace zelk::text {
namespace {

// n picks the n-th value of a multi-valued object; an absent value and an empty string both come
// back empty, and callers end their loops over family names on that.
std::string patternString(FcPattern* pattern, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

bool parseConfig(FcConfig* config, const std::string& xml) {
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                          FcTrue) == FcTrue;
}

using FileKey = std::pair<std::string, int>;

// The outline tables of one face file that the face list looks at.
TableFacts readTableFacts(FT_Library library, const std::string& file, int index) {
    TableFacts facts;
    FT_Face face = nullptr;
    // A face that cannot be opened gives default-constructed TableFacts.
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF) {
            facts.hasOs2 = true;
            // ulCodePageRange1 exists only from OS/2 version 1 on; a version 0 table reports no
            // code pages, which keeps the face off the list.
            facts.codePageRange1 =
                os2->version >= 1 ? static_cast<uint32_t>(os2->ulCodePageRange1) : 0;
            facts.panoseProportion = os2->panose[3];
        }
        if (const auto* post =
                static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
            facts.postFixedPitch = post->isFixedPitch != 0;
        // The face is open only while its tables are read; the facts are plain values that outlive
        // it.
        FT_Done_Face(face);
    }
    return facts;
}

// The installed faces with kana, as FcFontSet (the caller's to destroy): a face for
// the Japanese code page without them is of no use here, and the test spares opening
// every other installed face.
FcFontSet* kanaFaces(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* kana = FcCharSetCreate();
    FcCharSetAddChar(kana, 0x3042);
    FcPatternAddCharSet(pattern, FC_CHARSET, kana);
    FcCharSetDestroy(kana);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX,
                                            FC_FONTFORMAT, FC_OUTLINE, nullptr);
    // FcFontList keeps only faces that match every element of the pattern, so each listed face
    // covers the added character, and each comes with just the six requested objects.
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return set;
}

// Collects the (file, index) keys of the kana faces for the preload thread; entries without a file
// name cannot be opened and are skipped.
std::vector<FileKey> kanaFaceFiles(FcConfig* config) {
    std::vector<FileKey> files;
    FcFontSet* set = kanaFaces(config);
    if (!set) return files;
    for (int i = 0; i < set->nfont; ++i) {
        const std::string file = patternString(set->fonts[i], FC_FILE);
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        if (!file.empty()) files.emplace_back(file, index);
    }
    FcFontSetDestroy(set);
    return files;
}

} // namespace

PreloadedFonts::~PreloadedFonts() {
    if (config) FcConfigDestroy(config);
}

SystemFontsPreload::SystemFontsPreload()
    : thread_([this] {
          // Runs while the rest of start-up goes on; the result is published only at the end under
          // the mutex, so take sees either nothing or the complete set.
          auto loaded = std::make_unique<PreloadedFonts>();
          loaded->config = FcInitLoadConfigAndFonts();
          FT_Library library = nullptr;
          // When fontconfig or FreeType fails, the result is still published, with whatever config
          // it got (possibly null) and no table facts; start then loads the configuration itself
          // and tableFacts reads tables on demand.
          if (loaded->config && FT_Init_FreeType(&library) == 0) {
              for (const auto& [file, index] : kanaFaceFiles(loaded->config))
                  loaded->tables.emplace(FileKey(file, index), readTableFacts(library, file, index));
              FT_Done_FreeType(library);
          }
          std::lock_guard<std::mutex> lock(mutex_);
          loaded_ = std::move(loaded);
      }) {}

SystemFontsPreload::~SystemFontsPreload() {
    // Joining here keeps the thread from writing into a destroyed object when take was never
    // called.
    if (thread_.joinable()) thread_.join();
}

std::unique_ptr<PreloadedFonts> SystemFontsPreload::take() {
    // Blocks until the preload is done; a second call finds the thread joined and loaded_ already
    // moved out, so it returns null.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(loaded_);
}

LoadedFace::~LoadedFace() {
    // Sizes are freed before the face they belong to, and the HarfBuzz font, which refers to the
    // FreeType face, before FT_Done_Face.
    for (auto& s : sizes)
        FT_Done_Size(s.size);
    if (shaper) hb_font_destroy(shaper);
    if (face) FT_Done_Face(face);
}

FontSystem::Impl::~Impl() {
    // Faces go before the library is shut down, since each was opened from it.
    dropFaces();
    if (config) FcConfigDestroy(config);
    if (library) FT_Done_FreeType(library);
}

bool FontSystem::Impl::start() {
    // Runs once: later calls only report whether the first succeeded, and a failure is not
    // retried.
    if (started) return library && config;
    started = true;
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        std::fprintf(stderr, "zelk: FreeType cannot start; text is not drawn\n");
        return false;
    }
    if (options.systemFonts) {
        if (std::unique_ptr<PreloadedFonts> preloaded = options.preload ? options.preload->take() : nullptr) {
            // exchange leaves the preload's pointer null, so the PreloadedFonts destructor does
            // not destroy the config now owned here.
            config = std::exchange(preloaded->config, nullptr);
            tables = std::move(preloaded->tables);
        }
        // Without a preload, or when its fontconfig start-up failed, the system configuration is
        // loaded here on the calling thread.
        if (!config) config = FcInitLoadConfigAndFonts();
    } else {
        // Only the given folders; font caches go where fontconfig keeps the user's.
        config = FcConfigCreate();
        if (config)
            parseConfig(config,
                        "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>");
    }
    if (!config) {
        std::fprintf(stderr, "zelk: fontconfig cannot start; text is not drawn\n");
        return false;
    }
    // Folders are added in both cases; with systemFonts off they are the only source of faces.
    for (const std::string& folder : options.fontFolders)
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    if (!parseConfig(config, kFaceAliasesXml))
        std::fprintf(stderr, "zelk: fontconfig refused the face aliases\n");
    if (!options.extraConfig.empty() && !parseConfig(config, options.extraConfig))
        std::fprintf(stderr, "zelk: fontconfig refused the extra configuration\n");
    if (options.notes.enabled()) {
        std::string where = options.systemFonts ? "the system's fontconfig configuration" : "no system fonts";
        for (const std::string& folder : options.fontFolders) where += ", " + folder;
        options.notes.note("fonts", where + ", with zelk's stand-ins for the Windows faces");
    }
    return true;
}

void FontSystem::Impl::noteFaceChoice(const std::string& name, FcPattern* match, bool usable) const {
    if (!usable) {
        options.notes.note("font", name + ": no usable face (characters of it are not drawn)");
        return;
    }
    // The name is the face's own when one of its family names is it; otherwise
    // fontconfig substituted a face (one of our stand-ins, or the nearest Japanese one).
    std::string family = patternString(match, FC_FAMILY);
    bool own = false;
    // Walks every family value until an empty one; own becomes true when any equals the requested
    // name, case ignored, while the note shows only the first family.
    for (int n = 0;; ++n) {
        const std::string other = patternString(match, FC_FAMILY, n);
        if (other.empty()) break;
        own = own || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(other.c_str()),
                                        reinterpret_cast<const FcChar8*>(name.c_str())) == 0;
    }
    options.notes.note("font", name + ": " + family + ", " + patternString(match, FC_FILE) +
                                   (own ? " (installed under that name)"
                                        : " (not installed: the stand-in or nearest Japanese face)"));
}

void FontSystem::Impl::dropFaces() {
    names.clear();
    faces.clear();
}

LoadedFace* FontSystem::Impl::faceNamed(const std::string& nameCp932) {
    // Results are cached per name, null included, so a name without a usable face is not matched
    // again until the cache is cleared.
    if (auto it = names.find(nameCp932); it != names.end()) return it->second;
    if (!start()) return nullptr;
    // Past kMaxNames the whole name cache is cleared at once; loaded faces stay.
    if (names.size() >= kMaxNames) names.clear();

    // Like the Windows font mapper: the named face when it is installed, else the
    // nearest Japanese face, serif first (the description's family is "roman").
    const std::string name = platform::cp932ToUtf8(nameCp932);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcValue serif;
    serif.type = FcTypeString;
    serif.u.s = reinterpret_cast<const FcChar8*>("serif");
    // The weak "serif" family ranks after the requested name, so it steers the choice only when
    // that name is not installed; lang "ja" and outline narrow it further.
    FcPatternAddWeak(pattern, FC_FAMILY, serif, FcTrue);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Configuration substitution, which applies the aliases, must run before default substitution
    // and matching.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);

    LoadedFace* loaded = nullptr;
    FcBool outline = FcFalse;
    int index = 0;
    // A match that is not an outline face counts as no face.
    if (match && FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FileKey key{patternString(match, FC_FILE), index};
        // Faces are cached by file and index, so different names that resolve to the same file
        // share one LoadedFace.
        if (auto it = faces.find(key); it != faces.end()) {
            loaded = it->second.get();
        } else if (!key.first.empty()) {
            // dropFaces clears both caches, since names holds raw pointers into faces.
            if (faces.size() >= kMaxFaces) dropFaces();
            auto face = std::make_unique<LoadedFace>();
            if (FT_New_Face(library, key.first.c_str(), key.second, &face->face) == 0 &&
                FT_IS_SCALABLE(face->face) && face->face->units_per_EM > 0) {
                FT_Face f = face->face;
                const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
                // Without an OS/2 average width, half the em is used: units_per_EM 1000 gives 500.
                face->averageWidth =
                    os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : f->units_per_EM / 2;
                // The cell height in font units is ascender minus descender (descender is
                // negative: 880 - (-120) = 1000), or the em when that is not positive.
                face->cellUnits =
                    f->ascender - f->descender > 0 ? f->ascender - f->descender : f->units_per_EM;
                hb_face_t* shaperFace = hb_ft_face_create_referenced(f);
                face->shaper = hb_font_create(shaperFace);
                hb_face_destroy(shaperFace);
                loaded = face.get();
                faces.emplace(std::move(key), std::move(face));
            }
        }
    }
    if (options.notes.enabled()) noteFaceChoice(name, match, loaded != nullptr);
    if (match) FcPatternDestroy(match);
    names.emplace(nameCp932, loaded);
    return loaded;
}

FT_Size FontSystem::Impl::activeSize(LoadedFace& face, FT_Fixed xScale, FT_Fixed yScale) {
    // The sizes form a most-recently-used list: a hit moves to the front and becomes the face's
    // active size.
    for (auto it = face.sizes.begin(); it != face.sizes.end(); ++it) {
        if (it->xScale == xScale && it->yScale == yScale) {
            face.sizes.splice(face.sizes.begin(), face.sizes, it);
            FT_Activate_Size(it->size);
            return it->size;
        }
    }
    FT_Size size = nullptr;
    if (FT_New_Size(face.face, &size) != 0) return nullptr;
    // The new size must be active before FT_Request_Size, which sets the scales of the face's
    // active size.
    FT_Activate_Size(size);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_SCALES;
    request.width = xScale;
    request.height = yScale;
    if (FT_Request_Size(face.face, &request) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    // When the list is full, the least recently used size, at the back, is freed.
    if (face.sizes.size() >= kMaxSizesPerFace) {
        FT_Done_Size(face.sizes.back().size);
        face.sizes.pop_back();
    }
    face.sizes.push_front({xScale, yScale, size});
    FT_Activate_Size(size);
    return size;
}

TableFacts FontSystem::Impl::tableFacts(const std::string& file, int index) {
    FileKey key{file, index};
    // Facts read by the preload thread are found here, so listing after a preload opens no face
    // files.
    if (auto it = tables.find(key); it != tables.end()) return it->second;
    const TableFacts facts = readTableFacts(library, file, index);
    // Bounded by the installed faces; a run rarely lists more than once or twice.
    if (tables.size() >= 4096) tables.clear();
    tables.emplace(std::move(key), facts);
    return facts;
}

// Builds one FaceFacts for each kana face, in fontconfig's list order, which listFaces keeps.
std::vector<FaceFacts> FontSystem::installedFaces() {
    std::vector<FaceFacts> out;
    Impl& im = *impl_;
    if (!im.start()) return out;
    FcFontSet* set = kanaFaces(im.config);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FaceFacts facts;
        for (int n = 0;; ++n) {
            std::string family = patternString(font, FC_FAMILY, n);
            if (family.empty()) break;
            facts.families.push_back(std::move(family));
            // familyLangs stays parallel to families, with an empty string where a family has no
            // language.
            facts.familyLangs.push_back(patternString(font, FC_FAMILYLANG, n));
        }
        facts.format = patternString(font, FC_FONTFORMAT);
        FcBool outline = FcFalse;
        facts.outline = FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const std::string file = patternString(font, FC_FILE);
        // A face with no file name keeps the default table facts, which keeps it off the list
        // unless those defaults pass listedName's tests.
        if (!file.empty()) {
            const TableFacts t = im.tableFacts(file, index);
            facts.hasOs2 = t.hasOs2;
            facts.codePageRange1 = t.codePageRange1;
            facts.postFixedPitch = t.postFixedPitch;
            facts.panoseProportion = t.panoseProportion;
        }
        out.push_back(std::move(facts));
    }
    FcFontSetDestroy(set);
    return out;
}

} // namespace zelk::text
