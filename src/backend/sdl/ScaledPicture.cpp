// Nearest-pixel stretching of the game's picture into its window.
#include "backend/sdl/ScaledPicture.h"

#include <algorithm>
#include <cstdint>

namespace backend {

namespace {

// Each window pixel shows the picture pixel under its centre.
int sourceOf(int at, int picture, int window) {
    if (window <= 0) return 0;
    // The centre is at + 1/2; doubling both sides keeps it in whole numbers. With 640 picture
    // pixels over 1920, window pixels 0 to 2 give 0 and pixel 3 gives 7 * 640 / 3840 = 1.
    const int64_t source = (2 * static_cast<int64_t>(at) + 1) * picture / (2 * int64_t{window});
    return static_cast<int>(std::clamp<int64_t>(source, 0, picture - 1));
}

// The first window pixel that shows `source` or a picture pixel after it.
int firstShowing(int source, int picture, int window) {
    if (source <= 0) return 0;
    const int64_t twice = 2 * static_cast<int64_t>(picture);
    // The inverse of sourceOf, rounded up: for source 1 of 640 over 1920, 4479 / 1280 = 3. The sum
    // is never negative here, so the division cannot round the wrong way.
    return static_cast<int>((2 * int64_t{window} * source - picture + twice - 1) / twice);
}

} // namespace

void ScaledPicture::start(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, 0);
    // The window's size is remembered while no picture is on, so the maps can be made at once.
    fit(windowWidth_, windowHeight_);
}

void ScaledPicture::stop() {
    width_ = height_ = 0;
    // Forgetting the mapped size makes the next start build the maps again.
    mappedWidth_ = mappedHeight_ = 0;
    pixels_.clear();
}

void ScaledPicture::fit(int windowWidth, int windowHeight) {
    windowWidth_ = std::max(0, windowWidth);
    windowHeight_ = std::max(0, windowHeight);
    // The maps are rebuilt only when the picture's or the window's size differs from the one they
    // were made for, so repeated calls cost little.
    if (!on() || (mappedWidth_ == width_ && mappedHeight_ == height_ &&
                  static_cast<int>(sourceColumn_.size()) == windowWidth_ &&
                  static_cast<int>(sourceRow_.size()) == windowHeight_)) {
        return;
    }
    mappedWidth_ = width_;
    mappedHeight_ = height_;
    sourceColumn_.resize(windowWidth_);
    for (int x = 0; x < windowWidth_; ++x)
        sourceColumn_[x] = sourceOf(x, width_, windowWidth_);
    sourceRow_.resize(windowHeight_);
    for (int y = 0; y < windowHeight_; ++y)
        sourceRow_[y] = sourceOf(y, height_, windowHeight_);
}

PixelBuffer ScaledPicture::picture() {
    if (!on()) return {};
    return PixelBuffer{pixels_.data(), width_, height_, width_};
}

Rect ScaledPicture::copy(const Rect& part, const PixelBuffer& window) const {
    const Rect inPicture = part.clippedTo(width_, height_);
    // The maps hold one entry for each window pixel of the last fit; a buffer of another size
    // would be indexed wrongly, so nothing is copied.
    if (inPicture.empty() || window.pixels == nullptr || window.width != windowWidth_ ||
        window.height != windowHeight_) {
        return {};
    }
    const int left = firstShowing(inPicture.x, width_, windowWidth_);
    // The end is where the next picture pixel begins, so neighbouring parts meet without gap or
    // overlap: at 640 over 1920, columns 10 to 14 cover window columns 30 to 44.
    const int right = std::min(windowWidth_, firstShowing(inPicture.right(), width_, windowWidth_));
    const int top = firstShowing(inPicture.y, height_, windowHeight_);
    const int bottom =
        std::min(windowHeight_, firstShowing(inPicture.bottom(), height_, windowHeight_));
    // In a window smaller than the picture, a narrow part may lie under no pixel's centre.
    if (right <= left || bottom <= top) return {};
    for (int y = top; y < bottom; ++y) {
        const uint32_t* source = pixels_.data() + static_cast<size_t>(sourceRow_[y]) * width_;
        uint32_t* target = window.pixels + static_cast<size_t>(y) * window.pitch;
        for (int x = left; x < right; ++x)
            target[x] = source[sourceColumn_[x]];
    }
    return Rect{left, top, right - left, bottom - top};
}

// A pointer outside the window (while a button holds it) is carried on at the same scale.
int ScaledPicture::pictureX(int windowX) const {
    if (!on()) return windowX;
    if (windowX >= 0 && windowX < windowWidth_) return sourceColumn_[windowX];
    // The map has no entry out here, so the plain proportion is used: at 640 over 1920, -30
    // becomes -10. The lower bound of 1 avoids dividing by zero before a window size is known.
    return static_cast<int>(static_cast<int64_t>(windowX) * width_ / std::max(1, windowWidth_));
}

int ScaledPicture::pictureY(int windowY) const {
    if (!on()) return windowY;
    if (windowY >= 0 && windowY < windowHeight_) return sourceRow_[windowY];
    return static_cast<int>(static_cast<int64_t>(windowY) * height_ / std::max(1, windowHeight_));
}

} // namespace backend
