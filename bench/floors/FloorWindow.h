// The window the floor programs draw into: borderless, the size of the screen, at its
// corner, as the game's window is, drawn on SDL's software surface and shown with
// SDL_UpdateWindowSurfaceRects, which copies only the rectangles given.
#pragma once

#include <SDL.h>

#include <vector>

namespace floors {

class FloorWindow {
  public:
    // SDL's video (no audio) and the window; ready() tells whether both came up.
    FloorWindow();
    ~FloorWindow();
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    bool ready() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    // Paints a rectangle in 0xRRGGBB into the surface and keeps it for the next show().
    void fill(const SDL_Rect& rect, Uint32 colour);
    // Shows what was painted since the last show, and only that.
    void show();
    // Takes the surface again after the window changed (SDL may give a new one).
    void renew();

  private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::vector<SDL_Rect> changed_;
};

} // namespace floors
