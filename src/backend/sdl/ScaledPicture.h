// A display mode the desktop will not set for us, shown the way a monitor shows a lower
// mode: the game draws a picture of the mode's size, and its changed parts are
// stretched over the whole window, which stays full screen at the monitor's own size.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <vector>

namespace backend {

class ScaledPicture {
  public:
    // Starts showing a picture of this size; clears it to black.
    void start(int width, int height);
    void stop();
    bool on() const { return width_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The window's size in pixels, whenever it may have changed.
    void fit(int windowWidth, int windowHeight);
    // What the game draws into.
    PixelBuffer picture();
    // Stretches this part of the picture into the window's pixels; the part of the
    // window it covered (empty when a picture larger than the window leaves the part
    // out).
    Rect copy(const Rect& part, const PixelBuffer& window) const;
    // A point of the window, in the picture's coordinates.
    int pictureX(int windowX) const;
    int pictureY(int windowY) const;

  private:
    int width_ = 0, height_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<int> sourceColumn_, sourceRow_; // for each window column and row
    int mappedWidth_ = 0, mappedHeight_ = 0;    // the picture's size they were made for
};

} // namespace backend
