#pragma once
// The parts of the codec module, gathered by codec_entry.cpp.
#include "codecs/codec_module.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelk::movie {
std::unique_ptr<codecs::MovieBackend> newFfmpegMovieDecoder(const DecoderLimits& limits);
// One line each for FFmpeg's libavformat and libavcodec: the version linked at run time
// and the one built with.
std::vector<std::string> ffmpegLibraryVersions();
} // namespace zelk::movie

namespace zelk::sound {
std::unique_ptr<codecs::MidiSynth> newFluidMidi();
// FluidSynth's version string at run time and the version built with.
std::pair<std::string, std::string> fluidSynthVersion();
} // namespace zelk::sound
