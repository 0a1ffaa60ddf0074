// The X11 presenters: the game's picture sent as X images on SDL's connection.
#pragma once

#include "backend/sdl/Presenter.h"

struct SDL_Window;

namespace backend {

// X images sent with XPutImage and no round trip to the server (a present is one
// write). SDL's window surface on X11 presents with XShmPutImage and then XSync, which
// costs a second sleep of the main thread per frame; the game's frames are small (the
// ball, the paddle, a label), so their pixels go in the request itself.
//
// On a 24-bit screen whose pixels are 0x00RRGGBB, as the game draws them: the game
// draws into the image itself. Null when the window is no X11 window or its visual is
// another, where SDL's window surface is tried first.
std::unique_ptr<Presenter> createX11DirectPresenter(SDL_Window* window);
// In the window's own visual (depth 30, 8-bit true colour, anything with plain channel
// masks), converted by us: for X screens whose pixel format SDL does not know. Null with
// the reason when the window is no X11 window or its visual has no channel masks.
std::unique_ptr<Presenter> createX11ImagePresenter(SDL_Window* window, std::string& error);

} // namespace backend
