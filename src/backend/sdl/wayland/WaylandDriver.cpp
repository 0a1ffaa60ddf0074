// The Wayland driver.
#include "backend/sdl/wayland/WaylandDriver.h"

#include "backend/sdl/wayland/WaylandDisplayProbe.h"
#include "backend/sdl/wayland/WaylandGlobals.h"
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

std::string WaylandDriver::cannotStart() {
    const std::string missing = missingWaylandInterfaces();
    return missing.empty() ? missing : "the compositor offers no " + missing;
}

// SDL's own window surface here goes through its renderer (software OpenGL without a
// GPU), which redraws the whole window on every present; a renderer of ours that
// uploads only the changed rectangles measured no cheaper. Buffers of our own in shared
// memory carry only what changed; SDL's surface stays for a compositor without them.
std::unique_ptr<Presenter> WaylandDriver::presenter(SDL_Window* window) {
    std::string ignored;
    return createWaylandShmPresenter(window, ignored);
}

// The monitor's mode, as the compositor tells it.
std::optional<DisplayMode> WaylandDriver::currentDisplayMode(SDL_Window* /*window*/) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
    return describe(mode);
}

} // namespace backend
