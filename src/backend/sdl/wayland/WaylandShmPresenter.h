// The Wayland presenter: buffers of our own in shared memory on SDL's surface.
#pragma once

#include "backend/sdl/Presenter.h"

struct SDL_Window;

namespace backend {

// Shared-memory buffers of our own on SDL's Wayland surface, with the changed rectangles
// as damage: SDL's own window surface there goes through its OpenGL renderer, which
// without a GPU redraws the whole window in software on every present. Null with the
// reason when the window is no Wayland window or the compositor offers no wl_shm.
std::unique_ptr<Presenter> createWaylandShmPresenter(SDL_Window* window, std::string& error);

} // namespace backend
