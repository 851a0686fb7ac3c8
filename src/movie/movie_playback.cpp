#include "movie/movie_state.h"

#include "sound/sound_state.h"
#include "sprite/sprite_state.h"
#include "vm/data_files.h"
#include "vm/input_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelk::movie {
namespace {

// Larger places are not drawn (the movie still counts as shown there).
constexpr int32_t kMaxDrawnSide = 4096;

uint64_t clockMs(Runtime& rt) {
    return rt.platform.clock->nowMs();
}

void followSoundClock(Runtime& rt) {
    if (rt.sound) sound::advanceSoundClock(rt);
}

// Tells the compositor where the movie covers the screen image.
void publishArea(Runtime& rt, const MovieState& st) {
    if (!rt.sprite) return;
    sprite::MovieArea& area = sprite::spriteState(rt).movie;
    area.shown = st.shown;
    area.centred = st.left < 0;
    area.x = st.place.x - rt.centringX;
    area.y = st.place.y - rt.centringY;
    area.width = st.place.width;
    area.height = st.place.height;
}

void showPicture(Runtime& rt, const MovieState& st) {
    if (!rt.platform.display) return;
    if (st.picture.empty())
        rt.platform.display->hideMovie();
    else
        rt.platform.display->showMovie(st.picture.data(), st.place.x, st.place.y, st.pictureWidth,
                                       st.pictureHeight);
}

// A black picture the size of the place (none when it is empty or too large).
void blackPicture(MovieState& st) {
    const bool drawn = st.place.width > 0 && st.place.height > 0 &&
                       st.place.width <= kMaxDrawnSide && st.place.height <= kMaxDrawnSide;
    st.pictureWidth = drawn ? st.place.width : 0;
    st.pictureHeight = drawn ? st.place.height : 0;
    st.picture.assign(static_cast<size_t>(st.pictureWidth) * static_cast<size_t>(st.pictureHeight),
                      0);
}

// Stops and releases the movie, its sound and its picture.
void releaseMovie(Runtime& rt, MovieState& st) {
    if (!st.shown) return;
    followSoundClock(rt);
    if (st.sound && rt.sound) sound::soundState(rt).mixer.removeSource(st.sound);
    st.sound.reset();
    st.player.reset();
    st.shown = st.running = false;
    st.picture.clear();
    st.pictureWidth = st.pictureHeight = 0;
    st.place = {};
    if (rt.platform.display) rt.platform.display->hideMovie();
    publishArea(rt, st);
}

int64_t movieTimeUs(Runtime& rt, const MovieState& st) {
    const uint64_t now = clockMs(rt);
    return now > st.startClockMs ? static_cast<int64_t>(now - st.startClockMs) * 1000 : 0;
}

} // namespace

MovieState::MovieState(Runtime& runtime) : rt(runtime) {}

MovieState::~MovieState() {
    if (sound && rt.sound) sound::soundState(rt).mixer.removeSource(sound);
    sound.reset();
    player.reset();
}

MoviePlace computeMoviePlace(Runtime& rt, int32_t nativeWidth, int32_t nativeHeight) {
    const MovieState& st = movieState(rt);
    const bool fullScreen = rt.env.currentScreenMode == 1;
    MoviePlace place;
    if (st.left < 0) {
        int areaWidth = 0, areaHeight = 0;
        if (fullScreen && rt.platform.display) {
            rt.platform.display->fullScreenDisplaySize(areaWidth, areaHeight);
        } else if (rt.sprite) {
            areaWidth = sprite::spriteState(rt).screenWidth;
            areaHeight = sprite::spriteState(rt).screenHeight;
        }
        place.x = (areaWidth - nativeWidth) / 2;
        place.y = (areaHeight - nativeHeight) / 2;
        place.width = nativeWidth;
        place.height = nativeHeight;
        return place;
    }
    place.x = st.left + (fullScreen ? rt.centringX : 0);
    place.y = st.top + (fullScreen ? rt.centringY : 0);
    place.width = st.width;
    place.height = st.height;
    return place;
}

void moviePlay(Runtime& rt, std::string_view nameCp932, int32_t left, int32_t top, int32_t width,
               int32_t height, int32_t volume) {
    followSoundClock(rt);
    // As given (under the game folder), else in the disc folder; never from archives.
    const auto path = rt.resource ? dataFiles(rt).resolveDataFile(nameCp932) : std::nullopt;
    if (!path) return;
    MovieState& st = movieState(rt);
    if (st.shown) {
        // One movie at a time: the new one replaces the old, which is stopped first.
        releaseMovie(rt, st);
        if (rt.sprite) sprite::markWholeScreenDirty(rt);
    }
    st.left = left;
    st.top = top;
    st.width = width;
    st.height = height;
    st.shown = true;

    auto decoder = std::make_unique<MovieDecoder>();
    std::string error;
    if (!decoder->openFile(path->string(), error)) {
        // Counted as shown until moviestop, never running; its rectangle stays black.
        std::fprintf(stderr, "zelk: cannot play the movie %s: %s\n", path->string().c_str(),
                     error.c_str());
        st.place = computeMoviePlace(rt, 0, 0);
        blackPicture(st);
        publishArea(rt, st);
        showPicture(rt, st);
        return;
    }
    const MovieInfo info = decoder->info();
    st.place = computeMoviePlace(rt, info.width, info.height);
    blackPicture(st);
    decoder->setOutputSize(st.pictureWidth, st.pictureHeight);

    // The sound decides the pace: a mix that follows the clock takes the movie's
    // sound (and its pictures) at exactly the clock's times.
    const bool paced = rt.sound ? !sound::soundState(rt).realTime : rt.platform.clock->isVirtual();
    const bool withSound =
        info.hasAudio && rt.sound && (paced || sound::openSoundDevice(sound::soundState(rt)));
    st.player = std::make_unique<MoviePlayer>(std::move(decoder), paced, withSound);
    st.player->playRange(0, -1);
    if (withSound) {
        st.sound = st.player->audio();
        sound::Mixer& mixer = sound::soundState(rt).mixer;
        mixer.addSource(st.sound, sound::MixerLine::Wave, 0);
        mixer.setSourceVolume(st.sound, volume);
    }
    publishArea(rt, st);
    showPicture(rt, st);
    st.startClockMs = clockMs(rt);
    st.running = true;
}

void placeMovie(Runtime& rt) {
    MovieState& st = movieState(rt);
    if (!st.shown) return;
    const MovieInfo info = st.player ? st.player->info() : MovieInfo{};
    // The size is the movie's for good (its pictures are made at it); the place moves.
    const MoviePlace place = computeMoviePlace(rt, info.width, info.height);
    st.place.x = place.x;
    st.place.y = place.y;
    publishArea(rt, st);
    showPicture(rt, st);
}

int32_t movieStateValue(Runtime& rt) {
    MovieState& st = movieState(rt);
    int32_t result = -1;
    if (st.shown && st.player && st.running) {
        followSoundClock(rt);
        result = st.player->finishedAt(movieTimeUs(rt, st)) ? -1 : 1;
    }
    sampleMouseButtons(rt);
    return result;
}

void movieStop(Runtime& rt) {
    releaseMovie(rt, movieState(rt));
    sampleMouseButtons(rt);
    rt.platform.ui->pumpMessages();
    rt.platform.clock->sleepMs(100);
    if (rt.sprite) sprite::markWholeScreenDirty(rt);
}

void movieSeek(Runtime& rt, int32_t stopFrame, int32_t startFrame) {
    MovieState& st = movieState(rt);
    // Positions count frames: a movie without pictures cannot seek.
    if (!st.shown || !st.player || !st.player->info().hasVideo) return;
    followSoundClock(rt);
    st.player->playRange(startFrame >= 0 ? startFrame : 0, stopFrame >= 0 ? stopFrame : -1);
    st.startClockMs = clockMs(rt);
    st.running = true;
}

void movieVolume(Runtime& rt, int32_t volume) {
    MovieState& st = movieState(rt);
    if (!st.sound || !rt.sound) return;
    followSoundClock(rt);
    sound::soundState(rt).mixer.setSourceVolume(st.sound, volume);
}

uint32_t movieTick(Runtime& rt) {
    if (!rt.movie) return UINT32_MAX;
    MovieState& st = movieState(rt);
    if (!st.shown || !st.player || !st.running) return UINT32_MAX;
    const int64_t now = movieTimeUs(rt, st);
    if (std::optional<VideoPicture> due = st.player->pictureAt(now)) {
        if (!due->pixels.empty() && due->width == st.pictureWidth &&
            due->height == st.pictureHeight) {
            st.picture = std::move(due->pixels);
            showPicture(rt, st);
        }
    }
    if (const std::optional<int64_t> next = st.player->nextPictureUs())
        return static_cast<uint32_t>(std::clamp<int64_t>((*next - now + 999) / 1000, 1, 1000));
    // Paced: nothing more is coming.  Real time: the decoder is behind; look again soon.
    return st.player->paced() ? UINT32_MAX : 5;
}

} // namespace zelk::movie
