// Putting the game's picture on a window whose own surface SDL cannot hand out in a
// format the game draws into: the game draws into a copy (0x00RRGGBB) and a presenter
// carries the changed rectangles over.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Window;

namespace backend {

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Called with the window's size in pixels before the first present and after
    // every change of it; an empty text, or why the window cannot be drawn into.
    virtual std::string resize(int width, int height) = 0;
    // Shows these rectangles (clipped to the size) of the picture, rows `pitch`
    // pixels apart.
    virtual void present(const uint32_t* pixels, int pitch, std::span<const Rect> rects) = 0;
    // Pixels of its own, at the size of the last resize with rows as wide as it, that
    // the game draws into directly where no conversion is needed; else null, and the
    // game draws into a copy that present() converts.
    virtual uint32_t* ownPixels() { return nullptr; }
};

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

// Shared-memory buffers of our own on SDL's Wayland surface, with the changed rectangles
// as damage: SDL's own window surface there goes through its OpenGL renderer, which
// without a GPU redraws the whole window in software on every present. Null with the
// reason when the window is no Wayland window or the compositor offers no wl_shm.
std::unique_ptr<Presenter> createWaylandShmPresenter(SDL_Window* window, std::string& error);

} // namespace backend
