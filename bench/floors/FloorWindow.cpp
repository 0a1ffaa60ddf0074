// SDL's window surface without its texture path (SDL_FRAMEBUFFER_ACCELERATION=0), so
// that the picture goes to the X server as the game's does, not through a renderer.
#include "floors/FloorWindow.h"

#include <cstdio>

namespace floors {

FloorWindow::FloorWindow() {
    // Set before the window's surface is first taken, since SDL chooses how to present it at that
    // point.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: SDL_Init: %s\n", SDL_GetError());
        // An early return leaves surface_ null, which is how ready() reports failure. The
        // destructor still runs for such an object and shuts SDL down.
        return;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        std::fprintf(stderr, "floor: no display mode: %s\n", SDL_GetError());
        return;
    }
    window_ = SDL_CreateWindow("floor", 0, 0, mode.w, mode.h, SDL_WINDOW_BORDERLESS);
    if (!window_) {
        std::fprintf(stderr, "floor: SDL_CreateWindow: %s\n", SDL_GetError());
        return;
    }
    renew();
}

// The surface belongs to the window and goes with it, so it is not freed here.
FloorWindow::~FloorWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Rectangles still waiting are dropped, as they were painted into the previous surface. The caller
// has to paint the whole window again before the next show().
void FloorWindow::renew() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) std::fprintf(stderr, "floor: no window surface: %s\n", SDL_GetError());
    changed_.clear();
}

void FloorWindow::fill(const SDL_Rect& rect, Uint32 colour) {
    // The casts keep the low byte of each shift: 0xC02020 gives red 0xC0, green 0x20 and blue
    // 0x20, which SDL packs in the surface's own pixel format.
    const Uint32 pixel = SDL_MapRGB(surface_->format, static_cast<Uint8>(colour >> 16),
                                    static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour));
    SDL_FillRect(surface_, &rect, pixel);
    changed_.push_back(rect);
}

void FloorWindow::show() {
    if (changed_.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
    changed_.clear();
}

} // namespace floors
