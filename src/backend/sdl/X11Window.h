// The things done to SDL's X11 window directly, where SDL offers no call for them.
#pragma once

#include "backend/Backend.h"

#include <string>

struct SDL_Window;

namespace backend {

// Sets WM_CLASS (instance and class name). SDL reads its own setting for it once, when
// the video starts, so a class chosen later is set here, before the window is mapped.
// Does nothing when the window is not an X11 window.
void setX11WindowClass(SDL_Window* window, const std::string& name);

// Moves and resizes the window on the X server; SDL learns the new size from the
// server's reply and reports it as a size change. False when it is no X11 window.
bool moveResizeX11Window(SDL_Window* window, const Rect& area);

// True when the window is an X11 window and no window manager runs on its screen (none
// has named its check window on the root window, as the desktop specification asks).
bool x11WithoutWindowManager(SDL_Window* window);

} // namespace backend
