// Presenting on X11 with plain XPutImage from a framebuffer of our own.
//
// SDL's window surface on X11 presents with XShmPutImage and then XSync: a round trip
// to the X server on every present, which costs four to eight system calls and a
// second sleep of the main thread per frame. The frames of this game are small (the
// ball, the paddle, a label: a few kilobytes), so their pixels are sent in the request
// itself; nothing is shared with the server, so nothing has to wait for it, and a
// present is one write. A full repaint (3 MB at 1024 x 768) is rare: start, expose,
// a change of screen size.
#pragma once

#include "backend/Backend.h"

#include <memory>
#include <span>
#include <vector>

struct SDL_Window;
struct SDL_Rect;

namespace backend {

class X11Present {
  public:
    // Null when the window is no X11 window or its visual is not 24-bit XRGB, where
    // SDL's window surface is used instead.
    static std::unique_ptr<X11Present> forWindow(SDL_Window* window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // The framebuffer at the window's size now (a new, black one after a size change).
    PixelBuffer framebuffer(int width, int height);
    // Sends these rectangles (already clipped to the framebuffer) and flushes.
    void present(std::span<const SDL_Rect> rects);

  private:
    struct Handles;
    explicit X11Present(std::unique_ptr<Handles> handles);
    void freeImage();

    std::unique_ptr<Handles> x_;
    std::vector<uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

} // namespace backend
