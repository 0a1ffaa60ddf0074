// SDL's own way, for any driver that has no class of its own.
#include "backend/sdl/DisplayDriver.h"

#include "backend/sdl/Presenter.h"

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

} // namespace backend
