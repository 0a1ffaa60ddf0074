// Display modes through XRandR when SDL runs on X11, and keeping the window over the screen.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/X11Window.h"
#include "backend/sdl/XrandrModes.h"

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

std::vector<DisplayMode> SdlBackend::displayModes() {
    XrandrModes* xrandr = modes();
    return xrandr ? xrandr->modes() : std::vector<DisplayMode>{};
}

std::optional<DisplayMode> SdlBackend::currentDisplayMode() {
    XrandrModes* xrandr = modes();
    return xrandr ? xrandr->current() : std::nullopt;
}

bool SdlBackend::changeDisplayMode(int width, int height) {
    XrandrModes* xrandr = modes();
    Rect monitor;
    if (xrandr == nullptr) return false;
    if (!xrandr->change(width, height, monitor)) {
        // Xwayland refuses a screen resize but emulates the mode for the client whose
        // full-screen window is to show it: the change is made on SDL's own connection.
        _XDisplay* client = nullptr;
        unsigned long xwindow = 0;
        if (!xrandr->emulatesModes() || !x11WindowOf(window_, client, xwindow) ||
            !xrandr->changeEmulated(client, width, height, monitor)) {
            return false;
        }
        screenChanged_ = true;
        showX11WindowUnmanaged(window_, monitor);
        return true;
    }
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
