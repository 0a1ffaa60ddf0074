// The window: borderless over the whole monitor, its software surface, presenting rectangles.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/X11Window.h"

#include <SDL.h>

#include <algorithm>

namespace backend {

std::string SdlBackend::openWindow(const WindowSpec& spec) {
    if (!videoStarted_) return "cannot open the window: the video is not started";
    closeWindow();
    if (screenChanged_) {
        if (std::string error = restartVideo(); !error.empty()) return error;
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        return std::string("cannot open the window: ") + SDL_GetError();
    }
    // Without a window manager SDL's desktop full screen keeps the window's first size,
    // so it is made at the monitor's place and size from the start.
    window_ = SDL_CreateWindow(spec.title.c_str(), bounds.x, bounds.y, bounds.w, bounds.h,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return std::string("cannot open the window: ") + SDL_GetError();
    // SDL takes the window class only from SDL_VIDEO_X11_WMCLASS, read once when its
    // video starts. Setting that variable here would race with SDL's audio thread,
    // which reads the environment as it starts (a crash seen in the tests), so the
    // class is set on the window itself before it is mapped.
    setX11WindowClass(window_, spec.windowClass);

    const IconImage* icon = spec.icon;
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
    if (!setX11FullscreenState(window_)) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_StartTextInput();
    fetchSurface();
    if (surface_ == nullptr) {
        std::string error = std::string("cannot draw into the window: ") + SDL_GetError();
        closeWindow();
        return error;
    }
    return {};
}

// SDL reads the monitors' sizes only when its video starts: after a change of mode a
// new window would take the old size, so the video (not the sound) is started afresh.
std::string SdlBackend::restartVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    screenChanged_ = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::string("cannot open the window: ") + SDL_GetError();
    }
    setPointerVisible(pointerVisible_);
    return {};
}

void SdlBackend::showWindow() {
    if (window_ == nullptr) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlBackend::closeWindow() {
    if (window_ == nullptr) return;
    destroyWindowAndSettle(window_);
    window_ = nullptr;
    surface_ = nullptr;
    shadow_.clear();
    width_ = height_ = 0;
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
    if (surface_ == nullptr) return {};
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

void SdlBackend::present(std::span<const Rect> rects) {
    if (window_ == nullptr || surface_ == nullptr) return;
    std::vector<SDL_Rect> clipped;
    clipped.reserve(rects.size());
    for (const Rect& rect : rects) {
        const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
        const int right = std::min(rect.right(), width_), bottom = std::min(rect.bottom(), height_);
        if (right <= left || bottom <= top) continue;
        clipped.push_back(SDL_Rect{left, top, right - left, bottom - top});
    }
    if (clipped.empty()) return;
    if (useShadow_) {
        const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
        for (const SDL_Rect& r : clipped)
            convertShadow(Rect{r.x, r.y, r.w, r.h});
        if (locked) SDL_UnlockSurface(surface_);
    }
    // Fails harmlessly while the surface is stale after a size change; the Resized
    // event that follows makes the caller fetch the new one and repaint everything.
    SDL_UpdateWindowSurfaceRects(window_, clipped.data(), static_cast<int>(clipped.size()));
}

} // namespace backend
