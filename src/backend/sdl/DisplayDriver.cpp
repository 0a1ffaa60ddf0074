// SDL's own way, and the choice of the driver by SDL's name of it.
#include "backend/sdl/DisplayDriver.h"

#include "backend/sdl/Presenter.h"
#include "backend/sdl/wayland/WaylandDriver.h"
#include "backend/sdl/x11/X11Driver.h"

#include <SDL.h>

namespace backend {

void DisplayDriver::beforeVideoStart() {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

std::unique_ptr<Presenter> DisplayDriver::presenter(SDL_Window* /*window*/) {
    return nullptr;
}

std::unique_ptr<Presenter> DisplayDriver::presenterWithoutSurface(SDL_Window* /*window*/,
                                                                  std::string& error) {
    error = "no other way to draw on " + name_;
    return nullptr;
}

void DisplayDriver::destroyWindow(SDL_Window* window) {
    SDL_DestroyWindow(window);
}

std::unique_ptr<ConnectionWait> DisplayDriver::waitFor(SDL_Window* /*window*/, int /*wakeFd*/) {
    return nullptr;
}

std::unique_ptr<DisplayDriver> makeDisplayDriver(const std::string& name) {
    if (name == "x11") return std::make_unique<X11Driver>();
    if (name == "wayland") return std::make_unique<WaylandDriver>();
    return std::make_unique<DisplayDriver>(name);
}

} // namespace backend
