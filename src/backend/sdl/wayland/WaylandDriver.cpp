// The Wayland driver. The compositor owns the monitor's mode; SDL lists the common sizes
// as modes of its own, and shows a window full screen in one of them by scaling it to
// the monitor.
#include "backend/sdl/wayland/WaylandDriver.h"

#include "backend/sdl/VideoDrivers.h"
#include "backend/sdl/wayland/WaylandShmPresenter.h"

#include <SDL.h>

namespace backend {

namespace {

DisplayMode describe(const SDL_DisplayMode& mode) {
    return DisplayMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                       mode.refresh_rate, 0};
}

} // namespace

std::string WaylandDriver::displayShown() const {
    return waylandDisplayShown();
}

std::string WaylandDriver::problem() const {
    return waylandDisplayProblem();
}

// SDL's own window surface here goes through its renderer (software OpenGL without a
// GPU), which redraws the whole window on every present; a renderer of ours that
// uploads only the changed rectangles measured no cheaper. Buffers of our own in shared
// memory carry only what changed; SDL's surface stays for a compositor without them.
std::unique_ptr<Presenter> WaylandDriver::presenter(SDL_Window* window) {
    std::string ignored;
    return createWaylandShmPresenter(window, ignored);
}

std::vector<DisplayMode> WaylandDriver::displayModes() {
    std::vector<DisplayMode> list;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) list.push_back(describe(mode));
    }
    return list;
}

std::optional<DisplayMode> WaylandDriver::currentDisplayMode(SDL_Window* window) {
    SDL_DisplayMode mode{};
    if (window != nullptr &&
        (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN &&
        SDL_GetWindowDisplayMode(window, &mode) == 0) {
        return describe(mode);
    }
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
    return describe(mode);
}

// SDL's full screen in one of its modes: the window's surface takes the mode's size and
// the compositor scales it to the monitor.
bool WaylandDriver::changeDisplayMode(SDL_Window* window, int width, int height,
                                      bool& /*screenChanged*/) {
    if (window == nullptr) return false;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
        return SDL_SetWindowDisplayMode(window, &mode) == 0 &&
               SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return false;
}

} // namespace backend
