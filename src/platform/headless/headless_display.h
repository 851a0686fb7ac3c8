#pragma once
#include "platform/display.h"

namespace zelk::platform {

// The display of a run without window: a picture of the game screen's size that every
// present updates in its box, as a window would show it.  Full screen is not available.
class HeadlessDisplay final : public Display {
public:
    bool setScreenSize(int width, int height) override;
    void present(const uint32_t* image, int width, int height, int x0, int y0, int x1, int y1) override;
    bool shownPicture(std::vector<uint32_t>& pixels, int& width, int& height) override;
    void primaryDisplaySize(int& width, int& height) override {
        width = 1920;
        height = 1080;
    }
    void virtualScreenSize(int& width, int& height) override { primaryDisplaySize(width, height); }
    int desktopDepth() override { return 32; }
    bool setFullScreen(bool on) override { return !on; }
    bool fullScreen() override { return false; }
    void centringOffset(int& x, int& y) override { x = y = 0; }

    void showMovie(const uint32_t* pixels, int x, int y, int width, int height) override;
    void hideMovie() override { movie_.clear(); }

    int presents() const { return presents_; }

private:
    int width_ = 0, height_ = 0;
    bool presented_ = false;
    int presents_ = 0;
    std::vector<uint32_t> window_;  // top row first
    // The movie over the picture (none while empty).
    std::vector<uint32_t> movie_;
    int movieX_ = 0, movieY_ = 0, movieWidth_ = 0, movieHeight_ = 0;
};

} // namespace zelk::platform
