// What SDL does not tell of the keyboard on X11: which key chooses the layout's third level.
#pragma once

#include <optional>

struct SDL_Window;

namespace backend {

// True when the layout makes the right Alt key the third-level key (AltGr, as German or
// Spanish layouts do), false when it is a plain Alt; nullopt when it is no X11 window.
// SDL reports that key as right Alt either way. One request to the server.
std::optional<bool> x11RightAltIsAltGr(SDL_Window* window);

} // namespace backend
