#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::platform {

class Direct3DDevice;
class WindowEvents;

// Where the composed game screen is shown: the main window (or, in full screen, the
// display).  The compositor hands it the changed box of the screen image; everything
// else about the window is the user interface's.
class Display {
public:
    virtual ~Display() = default;

    // The game screen's size: the window's client area shows width x height pixels
    // (enlarged by the platform's integer scale, if any).  False when it cannot.
    virtual bool setScreenSize(int width, int height) = 0;

    // Copies the inclusive box (x0, y0)-(x1, y1) of the screen image to the window,
    // at the centring offset.  `image` has `width` x `height` 0xAARRGGBB pixels with the
    // rows stored bottom-up (frame layout); the box lies inside it.
    virtual void present(const uint32_t* image, int width, int height, int x0, int y0, int x1,
                         int y1) = 0;

    // The picture the window shows now, as width x height 0x00RRGGBB pixels, top row
    // first (for screenshots).  False when nothing was presented yet.
    virtual bool shownPicture(std::vector<uint32_t>& pixels, int& width, int& height) = 0;

    // Desktop facts that scripts can query.
    virtual void primaryDisplaySize(int& width, int& height) = 0;
    virtual void virtualScreenSize(int& width, int& height) = 0;
    virtual int desktopDepth() = 0;

    // Full screen: the game screen centred on the display (no display mode is changed).
    virtual bool setFullScreen(bool on) = 0;
    virtual bool fullScreen() = 0;
    // Offset of the game screen inside the window's client area or the display.
    virtual void centringOffset(int& x, int& y) = 0;

    // The rest has defaults for platforms without a real window.

    // Opens the main window with its title (cp932), showing a game screen of
    // width x height until the first `screen` sets another size.
    virtual bool openMainWindow(std::string_view /*titleCp932*/, int /*width*/, int /*height*/) {
        return true;
    }
    // The receiver of the main window's events (nullptr: none).  Events arrive while
    // the user interface pumps messages.
    virtual void setWindowEvents(WindowEvents* /*events*/) {}
    // Places the window for the current mode and repaints it from the last picture:
    // in window mode a window whose client area shows the game screen, centred on the
    // desktop; in full screen the whole display, with the game screen drawn at the
    // centring offset (game-screen pixels).
    virtual void placeWindow(int /*centringX*/, int /*centringY*/) {}
    // The size of the display that full screen covers, in game-screen pixels (the
    // platform may draw full screen at its own scale).
    virtual void fullScreenDisplaySize(int& width, int& height) {
        primaryDisplaySize(width, height);
    }
    // The window's icon: the game's, or the one shown while the game is paused.
    enum class Icon { Game, Paused };
    virtual void setWindowIcon(Icon /*icon*/) {}
    // The window's Direct3D device drawn on the GPU, or nullptr when there is none (no
    // accelerated renderer): the runtime then draws the Direct3D picture with its
    // reference rasterizer and presents it like a screen image.  The device's presents
    // show its back buffer at the centring offset, like `present`.
    virtual Direct3DDevice* direct3DDevice() { return nullptr; }
    // How pictures reach the player (window system, renderer, GPU device or why not),
    // for --verbose.
    virtual std::string describe() {
        return "no window: pictures are kept in memory only, Direct3D drawn by the reference rasterizer";
    }
    // The movie shown over the game screen, as a child window over the client area
    // would show it: width x height 0x00RRGGBB pixels (top row first) at (x, y) in
    // client coordinates (game-screen pixels, the centring offset included).  It stays
    // on top of every present until hideMovie.
    virtual void showMovie(const uint32_t* /*pixels*/, int /*x*/, int /*y*/, int /*width*/,
                           int /*height*/) {}
    virtual void hideMovie() {}
};

} // namespace zelk::platform
