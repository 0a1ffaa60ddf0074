// The window: borderless over the whole monitor, its software surface, presenting rectangles.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/DisplayDriver.h"
#include "backend/sdl/Presenter.h"

#include <SDL.h>

#include <algorithm>

namespace backend {

std::string SdlBackend::openWindowOrSayWhy(const WindowLook& look) {
    if (!videoStarted_) return "cannot open the window: the video is not started";
    closeWindow();
    if (screenChanged_) {
        if (std::string error = restartVideo(); !error.empty()) return error;
    }
    if (std::string error = makeWindow(look); !error.empty()) return error;
    presenter_ = display_->presenter(window_);
    if (!presenter_) fetchSurface();
    if (surface_ == nullptr && !presenter_) {
        std::string surfaceError = SDL_GetError();
        if (surfaceError.empty()) surfaceError = "no surface and no error given";
        std::string error;
        presenter_ = display_->presenterWithoutSurface(window_, error);
        if (!presenter_) {
            closeWindow();
            return "cannot draw into the window (" + display_->name() +
                   "): SDL's window surface: " + surfaceError + "; " + error;
        }
    }
    fetchSurface();
    if (!drawable()) {
        std::string error = SDL_GetError();
        if (error.empty()) error = "the window has no pixels";
        closeWindow();
        return "cannot draw into the window (" + display_->name() + "): " + error;
    }
    wait_ = display_->waitFor(window_, wakeFd_);
    return {};
}

std::string SdlBackend::makeWindow(const WindowLook& look) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        return "cannot open the window (" + display_->name() + "): no monitor: " + SDL_GetError();
    }
    // Without a window manager SDL's desktop full screen keeps the window's first size,
    // so it is made at the monitor's place and size from the start. Where the desktop
    // scales its outputs (Wayland at scale 2) the window has the output's own pixels, not
    // its points that the compositor would stretch.
    window_ =
        SDL_CreateWindow(look.title.c_str(), bounds.x, bounds.y, bounds.w, bounds.h,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        const std::string error = SDL_GetError();
        return "cannot open the window (" + display_->name() +
               "): " + (error.empty() ? "SDL gave no reason" : error);
    }
    // SDL takes the window class only from SDL_VIDEO_X11_WMCLASS, read once when its
    // video starts. Setting that variable here would race with SDL's audio thread,
    // which reads the environment as it starts (a crash seen in the tests), so the
    // class is set on the window itself before it is mapped.
    display_->setWindowClass(window_, look.windowClass);

    const IconImage* icon = look.icon;
    if (icon != nullptr && icon->width > 0 && icon->height > 0 &&
        icon->pixels.size() >= static_cast<size_t>(icon->width) * icon->height) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(icon->pixels.data()), icon->width, icon->height, 32,
            icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (picture != nullptr) {
            SDL_SetWindowIcon(window_, picture);
            SDL_FreeSurface(picture);
        }
    }
    if (!display_->markFullscreen(window_)) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_StartTextInput();
    return {};
}

bool SdlBackend::drawable() const {
    if (window_ == nullptr) return false;
    return presenter_ ? width_ > 0 && height_ > 0 : surface_ != nullptr;
}

// SDL reads the monitors' sizes only when its video starts: after a change of mode a
// new window would take the old size, so the video (not the sound) is started afresh.
std::string SdlBackend::restartVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    screenChanged_ = false;
    // The driver stays the one chosen at the start (its hint is kept).
    display_->beforeVideoStart();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return "cannot open the window: the video (" + display_->name() +
               ") did not start again: " + SDL_GetError();
    }
    setPointerVisible(pointerVisible_);
    return {};
}

void SdlBackend::showWindow() {
    if (window_ == nullptr || !display_->show(window_)) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlBackend::closeWindow() {
    if (window_ == nullptr) return;
    wait_.reset();
    presenter_.reset();
    display_->destroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    shadow_.clear();
    width_ = height_ = 0;
    points_ = pointRows_ = 0;
    held_.clear();
}

void SdlBackend::setTitle(const std::string& title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlBackend::setPointerVisible(bool visible) {
    pointerVisible_ = visible;
    if (videoStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// SDL makes a new surface after the window changed size and frees the old one then,
// so this runs only when the caller asks for the framebuffer again.
void SdlBackend::fetchSurface() {
    SDL_GetWindowSize(window_, &points_, &pointRows_);
    if (presenter_) {
        // SDL's window surface is never made: the presenter's pixels, or a copy of ours.
        int width = 0, height = 0;
        SDL_GetWindowSizeInPixels(window_, &width, &height);
        if (width == width_ && height == height_ && width_ > 0 && height_ > 0) return;
        width_ = width;
        height_ = height;
        shadow_.clear();
        if (width <= 0 || height <= 0 || !presenter_->resize(width, height).empty()) {
            width_ = height_ = 0;
            return;
        }
        if (presenter_->ownPixels() == nullptr)
            shadow_.assign(static_cast<size_t>(width) * height, 0);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        surface_ = nullptr;
        width_ = height_ = 0;
        return;
    }
    if (surface == surface_ && surface->w == width_ && surface->h == height_) return;
    surface_ = surface;
    width_ = surface_->w;
    height_ = surface_->h;
    // Only 32-bit XRGB can be drawn into directly; any other layout (an alpha byte the
    // compositor would honour, 16-bit colour) gets a copy converted on present.
    useShadow_ = surface_->format->format != SDL_PIXELFORMAT_RGB888 || surface_->pitch % 4 != 0;
    if (useShadow_) {
        shadow_.assign(static_cast<size_t>(width_) * height_, 0);
    } else {
        shadow_.clear();
    }
}

PixelBuffer SdlBackend::framebuffer() {
    if (window_ == nullptr) return {};
    fetchSurface();
    if (!drawable()) return {};
    scaled_.fit(width_, height_);
    return scaled_.on() ? scaled_.picture() : windowPixels();
}

// On an output at scale 2 SDL gives the pointer in points, half the window's pixels.
int SdlBackend::pictureX(int windowX) const {
    const int x = points_ > 0 && points_ != width_
                      ? static_cast<int>(static_cast<int64_t>(windowX) * width_ / points_)
                      : windowX;
    return scaled_.pictureX(x);
}

int SdlBackend::pictureY(int windowY) const {
    const int y = pointRows_ > 0 && pointRows_ != height_
                      ? static_cast<int>(static_cast<int64_t>(windowY) * height_ / pointRows_)
                      : windowY;
    return scaled_.pictureY(y);
}

PixelBuffer SdlBackend::windowPixels() {
    if (presenter_) {
        uint32_t* own = presenter_->ownPixels();
        return PixelBuffer{own ? own : shadow_.data(), width_, height_, width_};
    }
    if (useShadow_) return PixelBuffer{shadow_.data(), width_, height_, width_};
    return PixelBuffer{static_cast<uint32_t*>(surface_->pixels), width_, height_,
                       surface_->pitch / 4};
}

void SdlBackend::convertShadow(const Rect& r) {
    auto* target = static_cast<uint8_t*>(surface_->pixels) +
                   static_cast<ptrdiff_t>(r.y) * surface_->pitch +
                   r.x * surface_->format->BytesPerPixel;
    const uint32_t* source = shadow_.data() + static_cast<ptrdiff_t>(r.y) * width_ + r.x;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, source, width_ * 4,
                      surface_->format->format, target, surface_->pitch);
}

// With a wait of our own (X11) what is drawn between two waits of the loop goes out in
// one present, when the loop next waits (see waitEvent): at a tick, the frame of the
// input read then and the tick's own frame are one. A frame is never kept longer than
// a tick.
void SdlBackend::present(std::span<const Rect> rects) {
    if (!drawable()) return;
    if (held_.empty()) heldSinceUs_ = nowUs();
    held_.insert(held_.end(), rects.begin(), rects.end());
    if (!wait_ || nowUs() - heldSinceUs_ >= kLongestHoldUs) sendFrame();
}

void SdlBackend::sendFrame() {
    if (held_.empty()) return;
    presentNow(held_);
    held_.clear();
}

void SdlBackend::presentNow(std::span<const Rect> rects) {
    if (!drawable()) return;
    std::vector<Rect> onScreen;
    onScreen.reserve(rects.size());
    const PixelBuffer window = scaled_.on() ? windowPixels() : PixelBuffer{};
    for (const Rect& rect : rects) {
        const Rect part =
            scaled_.on() ? scaled_.copy(rect, window) : rect.clippedTo(width_, height_);
        if (!part.empty()) onScreen.push_back(part);
    }
    if (onScreen.empty()) return;
    if (presenter_) {
        presenter_->present(shadow_.data(), width_, onScreen);
        return;
    }
    if (useShadow_) {
        const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
        for (const Rect& r : onScreen)
            convertShadow(r);
        if (locked) SDL_UnlockSurface(surface_);
    }
    std::vector<SDL_Rect> clipped;
    clipped.reserve(onScreen.size());
    for (const Rect& r : onScreen)
        clipped.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    // Fails harmlessly while the surface is stale after a size change; the Resized
    // event that follows makes the caller fetch the new one and repaint everything.
    SDL_UpdateWindowSurfaceRects(window_, clipped.data(), static_cast<int>(clipped.size()));
}

} // namespace backend
