#pragma once
#include <cstdint>
#include <vector>

namespace zelk::platform {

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
};

} // namespace zelk::platform
