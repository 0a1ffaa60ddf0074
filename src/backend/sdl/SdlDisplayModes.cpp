// Display modes through XRandR when SDL runs on X11, and keeping the window over the screen.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/x11/X11Window.h"
#include "backend/sdl/x11/XrandrModes.h"

#include <SDL.h>

#include <cstring>

namespace backend {

// XRandR is asked only when SDL itself draws on an X server: under Wayland or SDL's
// dummy driver a DISPLAY variable may still name some X server, which is not ours to
// change.
XrandrModes* SdlBackend::modes() {
    if (!modesTried_ && videoStarted_) {
        modesTried_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && std::strcmp(driver, "x11") == 0) modes_ = XrandrModes::connect();
    }
    return modes_.get();
}

namespace {

DisplayMode describe(const SDL_DisplayMode& mode) {
    return DisplayMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                       mode.refresh_rate, 0};
}

// On Wayland the compositor owns the monitor's mode; SDL lists the common sizes as modes
// of its own, and shows a window full screen in one of them by scaling it to the monitor.
std::vector<DisplayMode> waylandModes() {
    std::vector<DisplayMode> list;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) list.push_back(describe(mode));
    }
    return list;
}

} // namespace

std::vector<DisplayMode> SdlBackend::displayModes() {
    if (XrandrModes* xrandr = modes()) return xrandr->modes();
    return driver_ == "wayland" ? waylandModes() : std::vector<DisplayMode>{};
}

std::optional<DisplayMode> SdlBackend::currentDisplayMode() {
    if (XrandrModes* xrandr = modes()) return xrandr->current();
    if (driver_ != "wayland") return std::nullopt;
    SDL_DisplayMode mode{};
    if (window_ != nullptr &&
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN &&
        SDL_GetWindowDisplayMode(window_, &mode) == 0) {
        return describe(mode);
    }
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
    return describe(mode);
}

// SDL's full screen in one of its Wayland modes: the window's surface takes the mode's
// size and the compositor scales it to the monitor.
bool SdlBackend::changeWaylandMode(int width, int height) {
    if (window_ == nullptr) return false;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
        return SDL_SetWindowDisplayMode(window_, &mode) == 0 &&
               SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return false;
}

bool SdlBackend::changeDisplayMode(int width, int height) {
    if (driver_ == "wayland") return changeWaylandMode(width, height);
    XrandrModes* xrandr = modes();
    Rect monitor;
    if (xrandr == nullptr) return false;
    if (xrandr->emulatesModes()) {
        // Xwayland refuses a screen resize and takes a mode change on a connection of
        // our own as one for that connection's windows, of which it has none: the
        // change is made on SDL's connection, for the monitor the window is on.
        _XDisplay* client = nullptr;
        unsigned long xwindow = 0;
        int x = 0, y = 0;
        if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
        if (!x11WindowOf(window_, client, xwindow) ||
            !xrandr->changeEmulated(client, width, height, x, y, monitor)) {
            return false;
        }
        screenChanged_ = true;
        showX11WindowUnmanaged(window_, monitor);
        return true;
    }
    if (!xrandr->change(width, height, monitor)) return false;
    screenChanged_ = true;
    if (window_ != nullptr) fitWindowToScreen(monitor);
    return true;
}

// SDL keeps the monitor's size from when it started, so after a change it neither
// resizes its full-screen window nor reports a size change. A window manager resizes a
// full-screen window to the new monitor by itself; without one the window is moved
// and resized here. Either way SDL then reports the new size, which waitEvent turns
// into a Resized event.
void SdlBackend::fitWindowToScreen(const Rect& monitor) {
    SDL_PumpEvents();
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width == monitor.w && height == monitor.h) return;
    moveResizeX11Window(window_, monitor);
}

} // namespace backend
