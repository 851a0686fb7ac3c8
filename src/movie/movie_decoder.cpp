/*
 * MovieDecoder forwards each call to a backend made by the codec module. When the module cannot be
 * loaded, the backend is null. Both opens then fail with the stored reason, info() gives an empty
 * MovieInfo, the range times are 0, next() reports End, and both streams count as finished.
 */
#include "movie/movie_decoder.h"

#include "codecs/codec_loader.h"

namespace zelk::movie {

MovieDecoder::MovieDecoder(DecoderLimits limits) {
    std::string why;
    // On failure codecModule fills why, which is kept with a prefix for every later open.
    if (const codecs::CodecModule* module = codecs::codecModule(&why))
        backend_ = module->newMovieDecoder(limits);
    else
        unavailable_ = "movies cannot be played: " + why;
}

MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::openFile(const std::string& path, std::string& error) {
    if (backend_) return backend_->openFile(path, error);
    // The reason is the same on every attempt, because the module is not retried.
    error = unavailable_;
    return false;
}

bool MovieDecoder::openMemory(std::span<const uint8_t> bytes, std::string& error) {
    if (backend_) return backend_->openMemory(bytes, error);
    error = unavailable_;
    return false;
}

const MovieInfo& MovieDecoder::info() const {
    // none_ is default-constructed and never changed, so a decoder without a backend always
    // reports the same empty info.
    return backend_ ? backend_->info() : none_;
}

void MovieDecoder::setOutputSize(int width, int height) {
    if (backend_) backend_->setOutputSize(width, height);
}

void MovieDecoder::setRange(int64_t first, int64_t last) {
    if (backend_) backend_->setRange(first, last);
}

int64_t MovieDecoder::rangeStartUs() const {
    return backend_ ? backend_->rangeStartUs() : 0;
}

int64_t MovieDecoder::rangeEndUs() const {
    return backend_ ? backend_->rangeEndUs() : 0;
}

MovieDecoder::Output MovieDecoder::next(VideoPicture& picture, AudioChunk& audio) {
    // End lets a playback loop stop at once when there is no backend.
    return backend_ ? backend_->next(picture, audio) : Output::End;
}

bool MovieDecoder::videoFinished() const {
    // True without a backend, so any wait for the streams to finish ends.
    return !backend_ || backend_->videoFinished();
}

bool MovieDecoder::audioFinished() const {
    return !backend_ || backend_->audioFinished();
}

void MovieDecoder::interrupt() {
    if (backend_) backend_->interrupt();
}

void MovieDecoder::close() {
    if (backend_) backend_->close();
}

} // namespace zelk::movie
