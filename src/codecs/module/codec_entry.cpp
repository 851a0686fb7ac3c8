/*
 * Exports the module's one C entry point, which returns a constant table: the interface number and
 * the FFmpeg and FluidSynth functions.
 */
#include "codecs/module/codec_parts.h"

namespace {

const zelk::codecs::CodecModule kModule{
    zelk::codecs::kCodecInterface,
    &zelk::movie::newFfmpegMovieDecoder,
    &zelk::sound::newFluidMidi,
    &zelk::movie::ffmpegLibraryVersions,
    &zelk::sound::fluidSynthVersion,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const zelk::codecs::CodecModule* zelk_codec_module() {
    return &kModule;
}
