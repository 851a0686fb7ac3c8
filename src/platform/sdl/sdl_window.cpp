/*
 * Owns the main SDL window, its renderer, and the textures that the game picture and a movie are
 * drawn from, and maps between desktop, window and game coordinates. ensureOpen creates the window
 * on first use, picks a renderer, and attaches the GPU device when the renderer allows it. present
 * copies the game's bottom-up image into a streaming texture, while showDevicePicture switches to
 * the GPU device's picture. Each change ends in redraw, which clears to black, then draws the
 * picture and the movie at the scale and centring offset. destroy keeps a final copy of the
 * picture for shownPicture and prevents the window from opening again.
 */
#include "platform/sdl/sdl_window.h"

#include "platform/sdl/drawn_images.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelk::platform::sdl {

// Returns the largest whole scale at which the game fits the display in both directions, at least
// 1. E.g. a 1920x1080 display for 640x480 gives min(3, 2) = 2. Non-positive game sizes give 1.
int fitScale(int displayWidth, int displayHeight, int gameWidth, int gameHeight) {
    if (gameWidth <= 0 || gameHeight <= 0) return 1;
    return std::max(1, std::min(displayWidth / gameWidth, displayHeight / gameHeight));
}

int toClient(int physical, int scale) {
    // Divides rounding toward negative infinity, so points left of or above the window map to
    // negative client coordinates. E.g. at scale 2, -1 gives -1 rather than 0, and 5 gives 2.
    return physical >= 0 ? physical / scale : -((-physical + scale - 1) / scale);
}

// Scales below 1 become 1.
SdlWindow::SdlWindow(int scale) : windowScale_(std::max(1, scale)) {}

SdlWindow::~SdlWindow() {
    // The GPU device is detached before the renderer it uses is destroyed.
    gpu_.attach(nullptr);
    hideMovie();
    destroyTexture();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::openMainWindow(std::string_view titleCp932, int width, int height) {
    titleUtf8_ = cp932ToUtf8(titleCp932);
    // Non-positive sizes keep the game size set earlier.
    if (width > 0 && height > 0) {
        gameWidth_ = width;
        gameHeight_ = height;
    }
    if (ensureOpen()) return true;
    std::fprintf(stderr, "zelk: cannot open the window: %s\n", SDL_GetError());
    return false;
}

bool SdlWindow::ensureOpen() {
    if (window_) return true;
    // After destroy, no new window is created, so every later call that needs one fails.
    if (destroyed_) return false;
    window_ =
        SDL_CreateWindow(titleUtf8_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         gameWidth_ * windowScale_, gameHeight_ * windowScale_, SDL_WINDOW_SHOWN);
    if (!window_) return false;
    // Any renderer will do for the software picture (one texture drawn at an integer
    // scale, the same pixels with every renderer); an accelerated one with target
    // textures also carries the GPU device.  Without a GPU, OpenGL would be Mesa's
    // software rasterizer: slow to open and no faster than SDL's software renderer.
    softwareChosen_ = preferSoftwareRenderer();
    // Renderers are tried in turn: software when it was chosen, then accelerated with target
    // textures, then accelerated, then software. The first that succeeds is kept.
    if (softwareChosen_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    // The GPU device is attached only to an accelerated renderer with target textures, and not
    // when ZELK_NO_GPU is set.
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (info.flags & SDL_RENDERER_ACCELERATED) && (info.flags & SDL_RENDERER_TARGETTEXTURE) &&
        !std::getenv("ZELK_NO_GPU"))
        gpu_.attach(renderer_);
    setWindowIcon(Icon::Game);
    SDL_RaiseWindow(window_);
    active_ = true;
    redraw();
    return true;
}

bool SdlWindow::makeTexture(int width, int height) {
    destroyTexture();
    // In XRGB the fourth byte is ignored, so whatever the game writes there never reaches the
    // screen.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureWidth_ = width;
    textureHeight_ = height;
    // A new texture's contents are undefined: the screen starts black.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        // Only width * 4 bytes of each row are cleared, because the pitch may be larger.
        for (int y = 0; y < height; ++y)
            std::memset(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, 0,
                        static_cast<size_t>(width) * 4);
        SDL_UnlockTexture(texture_);
    }
    return true;
}

void SdlWindow::showMovie(const uint32_t* pixels, int x, int y, int width, int height) {
    if (!ensureOpen()) return;
    // An empty size removes the movie instead.
    if (width <= 0 || height <= 0) {
        hideMovie();
        return;
    }
    // The texture is recreated only on a size change; frames of the same size only upload new
    // pixels.
    if (!movie_ || movieWidth_ != width || movieHeight_ != height) {
        if (movie_) SDL_DestroyTexture(movie_);
        movie_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!movie_) return;
        SDL_SetTextureBlendMode(movie_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(movie_, SDL_ScaleModeNearest);
    }
    movieX_ = x;
    movieY_ = y;
    movieWidth_ = width;
    movieHeight_ = height;
    // Rows are width pixels, tightly packed, with the top row first.
    SDL_UpdateTexture(movie_, nullptr, pixels, width * 4);
    redraw();
}

void SdlWindow::hideMovie() {
    if (!movie_) return;
    SDL_DestroyTexture(movie_);
    movie_ = nullptr;
    movieWidth_ = movieHeight_ = 0;
    redraw();
}

void SdlWindow::destroyTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
}

bool SdlWindow::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    gameWidth_ = width;
    gameHeight_ = height;
    // Makes a fresh black texture at the new size; in full screen the window keeps its own size.
    if (!ensureOpen() || !makeTexture(width, height)) return false;
    if (!fullScreen_) sizeWindowToGame();
    redraw();
    return true;
}

void SdlWindow::present(const uint32_t* image, int width, int height, int x0, int y0, int x1,
                        int y1) {
    if (!ensureOpen()) return;
    // A size change recreates the texture, which clears it to black before the dirty box is
    // copied.
    if ((!texture_ || textureWidth_ != width || textureHeight_ != height) &&
        !makeTexture(width, height))
        return;
    // The dirty box is inclusive at both ends and is clipped to the image. E.g. x0 -3 and x1 700
    // on a 640-wide image give 0 to 639, a box 640 wide.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    if (x0 > x1 || y0 > y1) return;
    const SDL_Rect box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &box, &pixels, &pitch) != 0) return;
    // The screen image stores its rows bottom-up; the texture top-down.  The alpha byte
    // lands in the texture's unused byte.
    for (int row = 0; row < box.h; ++row) {
        // Texture row y0 + row comes from image row height - 1 - (y0 + row). E.g. with height 480
        // and y0 0, image row 479 is copied first.
        const uint32_t* src = image + static_cast<size_t>(height - 1 - (y0 + row)) * width + x0;
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * pitch, src,
                    static_cast<size_t>(box.w) * 4);
    }
    SDL_UnlockTexture(texture_);
    presented_ = true;
    // From here on drawPicture uses the software texture, until showDevicePicture switches away
    // from it.
    devicePicture_ = false;
    redraw();
    noteFirstPresent();
}

void SdlWindow::noteFirstPresent() {
    // Runs at most once, and only while probeFirstPresent_ is set. It prints the monotonic time of
    // the first present in nanoseconds, then raises SIGTERM.
    if (!probeFirstPresent_) return;
    probeFirstPresent_ = false;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "first present: %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(stderr);
    std::raise(SIGTERM);
}

Direct3DDevice* SdlWindow::direct3DDevice() {
    // Null when there is no window or no GPU device is attached.
    return window_ && gpu_.attached() ? &gpu_ : nullptr;
}

std::string SdlWindow::describe() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string text = std::string("SDL window on ") + (driver ? driver : "no video driver");
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return text + ", no renderer";
    text += std::string(", renderer ") + info.name +
            ((info.flags & SDL_RENDERER_ACCELERATED) ? " (accelerated)" : " (software)");
    if (gpu_.attached()) return text + ", Direct3D drawn on the GPU";
    // The reasons are tested in order, and the first that holds is reported.
    const char* why = softwareChosen_ ? "no GPU: OpenGL would be software only"
                      : std::getenv("ZELK_NO_GPU")                    ? "ZELK_NO_GPU is set"
                      : !(info.flags & SDL_RENDERER_ACCELERATED)      ? "the renderer is not accelerated"
                      : !(info.flags & SDL_RENDERER_TARGETTEXTURE)    ? "the renderer has no target textures"
                                                                      : "no GPU device";
    return text + ", Direct3D drawn by the reference rasterizer (" + why + ")";
}

void SdlWindow::showDevicePicture() {
    presented_ = true;
    devicePicture_ = true;
    redraw();
    noteFirstPresent();
}

int SdlWindow::pictureWidth() const {
    // The size of whichever picture drawPicture uses: the GPU back buffer or the software texture.
    return devicePicture_ ? gpu_.backBufferWidth() : textureWidth_;
}

int SdlWindow::pictureHeight() const {
    return devicePicture_ ? gpu_.backBufferHeight() : textureHeight_;
}

SDL_Rect SdlWindow::pictureRect() const {
    const int s = scale();
    // The game-pixel centring offset and the picture size, each multiplied by scale().
    return {centringX_ * s, centringY_ * s, pictureWidth() * s, pictureHeight() * s};
}

void SdlWindow::drawPicture() {
    // Clears to opaque black, so everything outside the picture and the movie is black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Texture* picture = devicePicture_ ? gpu_.picture() : texture_;
    if (picture) {
        const SDL_Rect rect = pictureRect();
        // The picture is drawn without blending, so its fourth byte does not mix it with the black
        // behind it.
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, picture, nullptr, &rect);
    }
    // The movie is drawn over the picture, at its own game-pixel position.
    if (movie_) {
        const int s = scale();
        const SDL_Rect rect{movieX_ * s, movieY_ * s, movieWidth_ * s, movieHeight_ * s};
        SDL_RenderCopy(renderer_, movie_, nullptr, &rect);
    }
}

void SdlWindow::redraw() {
    if (!renderer_) return;
    drawPicture();
    SDL_RenderPresent(renderer_);
}

bool SdlWindow::readClientArea(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Draws a fresh frame so the read sees the current picture, and presents that frame
    // afterwards.
    drawPicture();
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           pixels.data(), width * 4) == 0;
    SDL_RenderPresent(renderer_);
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    return read;
}

// The game screen as the window shows it: one pixel of each scale block.
bool SdlWindow::readPicture(std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> area;
    int width = 0, height = 0;
    const int pw = pictureWidth(), ph = pictureHeight();
    if (pw <= 0 || ph <= 0 || !readClientArea(area, width, height)) return false;
    const SDL_Rect rect = pictureRect();
    const int s = scale();
    pixels.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph), 0);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            // Samples the top-left output pixel of each scale block. E.g. at scale 2 with no
            // offset, game pixel (3,1) reads output (6,2).
            const int px = rect.x + x * s, py = rect.y + y * s;
            // Points beyond the output stay 0.
            if (px < width && py < height)
                pixels[static_cast<size_t>(y) * pw + x] = area[static_cast<size_t>(py) * width + px];
        }
    return true;
}

bool SdlWindow::shownPicture(std::vector<uint32_t>& pixels, int& width, int& height) {
    // A live window that has presented something is read back. Otherwise the copy saved by destroy
    // answers, and the result is false when there is none.
    if (window_ && presented_ && readPicture(pixels)) {
        width = pictureWidth();
        height = pictureHeight();
        return true;
    }
    if (finalPicture_.empty()) return false;
    pixels = finalPicture_;
    width = finalWidth_;
    height = finalHeight_;
    return true;
}

void SdlWindow::destroy() {
    // Saves the last picture before the textures go.
    if (window_ && presented_ && readPicture(finalPicture_)) {
        finalWidth_ = pictureWidth();
        finalHeight_ = pictureHeight();
    }
    gpu_.attach(nullptr);
    devicePicture_ = false;
    destroyTexture();
    if (movie_) SDL_DestroyTexture(movie_);
    movie_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    // This flag stops ensureOpen from making a new window.
    destroyed_ = true;
    active_ = false;
}

void SdlWindow::desktopSize(int& width, int& height) const {
    // Uses the display the window is on, or display 0 when there is no window. If either lookup
    // fails, the game size is reported.
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        width = gameWidth_;
        height = gameHeight_;
        return;
    }
    width = mode.w;
    height = mode.h;
}

void SdlWindow::primaryDisplaySize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        // Gives 0 by 0 when the primary display's mode cannot be read.
        width = height = 0;
    }
}

void SdlWindow::virtualScreenSize(int& width, int& height) {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Takes the bounding box of the displays whose bounds can be read. E.g. 1920x1080 at 0,0 and
    // 1280x1024 at 1920,0 give 3200x1080.
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        if (i == 0 || r.x < left) left = r.x;
        if (i == 0 || r.y < top) top = r.y;
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
    }
    width = right - left;
    height = bottom - top;
}

int SdlWindow::desktopDepth() {
    SDL_DisplayMode mode;
    // Gives 32 when the mode cannot be read.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // A 32-bit pixel with an unused byte counts as 32 bits, as Windows reports it.
    return SDL_BYTESPERPIXEL(mode.format) == 4 ? 32
                                               : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

void SdlWindow::fullScreenDisplaySize(int& width, int& height) {
    int w = 0, h = 0;
    desktopSize(w, h);
    // The desktop size in game pixels at the full-screen scale. E.g. 1920x1080 for 640x480 gives
    // scale 2 and 960x540.
    const int s = fitScale(w, h, gameWidth_, gameHeight_);
    width = w / s;
    height = h / s;
}

bool SdlWindow::setFullScreen(bool on) {
    if (!ensureOpen()) return false;
    if (on) {
        int w = 0, h = 0;
        // The desktop size is read before the switch, from the display the window is on.
        desktopSize(w, h);
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
        // The scale and the flag change only after the switch has succeeded.
        fullScreenScale_ = fitScale(w, h, gameWidth_, gameHeight_);
        fullScreen_ = true;
        return true;
    }
    if (fullScreen_) SDL_SetWindowFullscreen(window_, 0);
    fullScreen_ = false;
    // Leaving full screen drops the centring offset.
    centringX_ = centringY_ = 0;
    // A window the user maximised comes back to the game screen's size.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
    sizeWindowToGame();
    redraw();
    return true;
}

void SdlWindow::sizeWindowToGame() {
    SDL_SetWindowSize(window_, gameWidth_ * windowScale_, gameHeight_ * windowScale_);
    // Recentres on the window's current display, and an error index becomes display 0.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void SdlWindow::clientOrigin(int& x, int& y) const {
    x = y = 0;
    // The client area's top-left corner on the desktop, or 0,0 when there is no window.
    if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

void SdlWindow::desktopToClient(int desktopX, int desktopY, int& x, int& y) const {
    int originX = 0, originY = 0;
    clientOrigin(originX, originY);
    const int s = scale();
    // E.g. with the window at 100,50 and scale 2, desktop point 99,50 gives -1,0.
    x = toClient(desktopX - originX, s);
    y = toClient(desktopY - originY, s);
}

void SdlWindow::centringOffset(int& x, int& y) {
    x = centringX_;
    y = centringY_;
}

void SdlWindow::placeWindow(int centringX, int centringY) {
    centringX_ = centringX;
    centringY_ = centringY;
    if (!window_) return;
    // Out of full screen the window is resized and recentred; in full screen only the drawing
    // moves.
    if (!fullScreen_) sizeWindowToGame();
    redraw();
}

void SdlWindow::setTitle(std::string_view cp932) {
    // The title is kept in UTF-8, so a window created later still gets it.
    titleUtf8_ = cp932ToUtf8(cp932);
    if (window_) SDL_SetWindowTitle(window_, titleUtf8_.c_str());
}

void SdlWindow::setWindowIcon(Icon icon) {
    if (!window_) return;
    // Icon::Paused selects the paused image, and any other value selects the game image.
    DrawnImage image = gameIcon(icon == Icon::Paused);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    // The surface only borrows the image's pixels, so it is freed while the image is still alive.
    SDL_FreeSurface(surface);
}

} // namespace zelk::platform::sdl
