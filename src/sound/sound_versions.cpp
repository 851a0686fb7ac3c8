/*
 * Builds one version line per sound library. Each line pairs the first dotted number in the
 * version text that the linked library reports at run time with the version string fixed at build
 * time. FluidSynth's text comes through the codec module, so its line gives the loader's reason
 * when that module cannot be loaded. The lines come out in a fixed order: libvorbis, FLAC,
 * FluidSynth, libsamplerate.
 */
#include "sound/sound_versions.h"

#include "codecs/codec_loader.h"

#include <FLAC/format.h>
#include <samplerate.h>
#include <vorbis/codec.h>

#include <cctype>

namespace zelk::sound {
namespace {

// The first dotted number in a library's own description of itself ("Xiph.Org
// libVorbis 1.3.7", "libsamplerate-0.2.2 (c) ..."); "?" when there is none.
std::string dottedNumberIn(const char* text) {
    if (!text) return "?";
    const std::string s = text;
    // Each run of digits and dots is tried in turn. Example: in "abc 12 x 1.3." the run "12" has
    // no dot and is skipped. The run "1.3." is trimmed and returned as "1.3".
    for (size_t i = 0; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) continue;
        size_t end = i;
        while (end < s.size() &&
               (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.'))
            ++end;
        // Trailing dots are dropped, so a version that ends a sentence, like "2.0.", comes back as
        // "2.0".
        while (end > i && s[end - 1] == '.')
            --end;
        // The first dot at or after i must fall inside the run, so a plain integer never counts as
        // a version.
        if (s.find('.', i) < end) return s.substr(i, end - i);
        i = end;
    }
    return "?";
}

std::string line(const char* name, const std::string& linked, const char* built) {
    return std::string(name) + " " + linked + " (built with " + built + ")";
}

// FluidSynth lives in the codec module, which this loads.
std::string fluidSynthLine() {
    std::string why;
    const codecs::CodecModule* module = codecs::codecModule(&why);
    // The loader's reason is put into the line, so the list still has four entries when the module
    // is missing.
    if (!module) return "FluidSynth: not loaded (" + why + ")";
    const auto [linked, built] = module->midiLibraryVersion();
    return line("FluidSynth", dottedNumberIn(linked.c_str()), built.c_str());
}

} // namespace

std::vector<std::string> soundLibraryVersions() {
    return {
        line("libvorbis", dottedNumberIn(vorbis_version_string()), ZELK_BUILT_VORBIS),
        line("FLAC", dottedNumberIn(FLAC__VERSION_STRING), ZELK_BUILT_FLAC),
        fluidSynthLine(),
        line("libsamplerate", dottedNumberIn(src_get_version()), ZELK_BUILT_SAMPLERATE),
    };
}

} // namespace zelk::sound
