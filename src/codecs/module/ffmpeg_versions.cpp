/*
 * Builds text lines naming the libavformat and libavcodec versions, each as linked at run time and
 * as compiled against.
 */
#include "codecs/module/codec_parts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace zelk::movie {
namespace {

// Splits a packed FFmpeg version integer into its major, minor and micro parts, joined as
// "major.minor.micro".
std::string dotted(unsigned version) {
    return std::to_string(AV_VERSION_MAJOR(version)) + "." +
           std::to_string(AV_VERSION_MINOR(version)) + "." +
           std::to_string(AV_VERSION_MICRO(version));
}

} // namespace

std::vector<std::string> ffmpegLibraryVersions() {
    return {
        "libavformat " + dotted(avformat_version()) + " (built with " +
            dotted(LIBAVFORMAT_VERSION_INT) + ")",
        "libavcodec " + dotted(avcodec_version()) + " (built with " +
            dotted(LIBAVCODEC_VERSION_INT) + ")",
    };
}

} // namespace zelk::movie
