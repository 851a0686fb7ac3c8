#pragma once
#include "platform/display.h"
#include "platform/sdl/gpu_device.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::platform::sdl {

// The largest integer factor by which a game screen fits into a display (at least 1).
int fitScale(int displayWidth, int displayHeight, int gameWidth, int gameHeight);

// Physical window pixels to client coordinates in game-screen pixels: the pixel block
// of the scale factor that holds the point (rounded toward minus infinity, so that
// points left of or above the window stay negative).
int toClient(int physical, int scale);

// The main window over SDL: a window whose client area shows the game screen enlarged
// by an integer scale, and the SDL renderer that draws it.  The screen image is kept
// in a streaming texture of the game screen's size; a present updates the changed box
// and draws the whole texture, so the window can always be drawn again from it.  With
// an accelerated renderer the window also offers a Direct3D device on the GPU, whose
// back buffer (a target texture) it then shows the same way.
//
// Full screen is SDL's desktop full screen (the display mode stays); the game screen
// is drawn at the largest integer scale that fits, at the centring offset.
class SdlWindow final : public Display {
  public:
    // `scale`: the window-mode enlargement (1 or more).
    explicit SdlWindow(int scale);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool setScreenSize(int width, int height) override;
    void present(const uint32_t* image, int width, int height, int x0, int y0, int x1,
                 int y1) override;
    bool shownPicture(std::vector<uint32_t>& pixels, int& width, int& height) override;
    void primaryDisplaySize(int& width, int& height) override;
    void virtualScreenSize(int& width, int& height) override;
    int desktopDepth() override;
    bool setFullScreen(bool on) override;
    bool fullScreen() override { return fullScreen_; }
    void centringOffset(int& x, int& y) override;
    bool openMainWindow(std::string_view titleCp932, int width, int height) override;
    void setWindowEvents(WindowEvents* events) override { events_ = events; }
    void placeWindow(int centringX, int centringY) override;
    void fullScreenDisplaySize(int& width, int& height) override;
    void setWindowIcon(Icon icon) override;
    Direct3DDevice* direct3DDevice() override;
    std::string describe() override;
    void showMovie(const uint32_t* pixels, int x, int y, int width, int height) override;
    void hideMovie() override;

    // The GPU device's present: the window shows its back buffer from now on (until the
    // next software present).
    void showDevicePicture();
    // The renderer lost its targets or its device (SDL's reset events).
    void renderDeviceLost() { gpu_.markLost(); }

    // For the user interface and the event routing.
    WindowEvents* events() const { return events_; }
    SDL_Window* handle() const { return window_; }
    Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    // The window has not been destroyed (it may not be open yet).
    bool exists() const { return !destroyed_; }
    // The active (focused) window; a window not opened yet counts as active, so that
    // queries made during start-up read the devices.
    bool active() const { return !destroyed_ && active_; }
    void setActive(bool active) { active_ = active; }
    void setTitle(std::string_view cp932);
    // Destroys the window, keeping the picture it showed for shownPicture.
    void destroy();
    // Draws the window again from the texture (after an expose).
    void redraw();
    // The factor between game-screen pixels and window pixels in the current mode.
    int scale() const { return fullScreen_ ? fullScreenScale_ : windowScale_; }
    // Where the client area stands on the desktop now ((0, 0) without a window).
    void clientOrigin(int& x, int& y) const;
    // A desktop point in client coordinates (game-screen pixels) with the window's
    // placement and scale of this moment.
    void desktopToClient(int desktopX, int desktopY, int& x, int& y) const;

    // The window's whole client area as the renderer draws it, 0x00RRGGBB, top row
    // first (tests compare it pixel by pixel).
    bool readClientArea(std::vector<uint32_t>& pixels, int& width, int& height);

  private:
    bool ensureOpen();
    bool makeTexture(int width, int height);
    void destroyTexture();
    void sizeWindowToGame();
    // Clears the target and draws the texture at the centring offset (no present).
    void drawPicture();
    SDL_Rect pictureRect() const;
    // Size of the picture shown: the GPU back buffer's or the screen texture's.
    int pictureWidth() const;
    int pictureHeight() const;
    void desktopSize(int& width, int& height) const;
    bool readPicture(std::vector<uint32_t>& pixels);

    const int windowScale_;
    int fullScreenScale_ = 1;
    bool fullScreen_ = false;
    int gameWidth_ = 210, gameHeight_ = 49;
    int textureWidth_ = 0, textureHeight_ = 0;
    int centringX_ = 0, centringY_ = 0;
    std::string titleUtf8_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    WindowEvents* events_ = nullptr;
    bool destroyed_ = false;
    bool active_ = true;
    bool presented_ = false;
    // The software renderer was taken because OpenGL would be software only.
    bool softwareChosen_ = false;
    // ZELK_PROBE_FIRST_PRESENT (for the start-up benchmark): the first picture on screen
    // prints "first present: NS" (CLOCK_MONOTONIC nanoseconds) to standard error and
    // ends the run as a stop signal does.
    bool probeFirstPresent_ = std::getenv("ZELK_PROBE_FIRST_PRESENT") != nullptr;
    void noteFirstPresent();
    // The Direct3D device on the GPU (attached while an accelerated renderer with target
    // textures exists) and whether the window shows its picture.
    GpuDevice gpu_{*this};
    bool devicePicture_ = false;
    // The movie drawn over the picture (a texture of the movie's size, enlarged with the
    // picture), at its place in client coordinates.
    SDL_Texture* movie_ = nullptr;
    int movieX_ = 0, movieY_ = 0, movieWidth_ = 0, movieHeight_ = 0;
    // The picture shown when the window was destroyed (game-screen size).
    std::vector<uint32_t> finalPicture_;
    int finalWidth_ = 0, finalHeight_ = 0;
};

} // namespace zelk::platform::sdl
