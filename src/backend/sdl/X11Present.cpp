// XPutImage from our own framebuffer onto SDL's X11 window.
#include "backend/sdl/X11Present.h"

#include "backend/sdl/X11Wait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xutil.h>

#include <algorithm>

namespace backend {

// Presents our own pixels in SDL's X11 window by wrapping them in an XImage and sending rectangles
// of it with XPutImage. forWindow accepts only a window whose visual takes the pixel words
// unchanged; framebuffer then makes the image, and until it has, present does nothing. The image
// points straight into pixels_, so both are replaced together when the size changes. The display
// and window stay SDL's, while the graphics context and the image are freed here.
struct X11Present::Handles {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
};

std::unique_ptr<X11Present> X11Present::forWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // is set before the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    auto x = std::make_unique<Handles>();
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x->display, x->window, &attributes)) return nullptr;
    Visual* visual = attributes.visual;
    // Pixels are 0x00RRGGBB words: the visual must take them as they are.
    if (visual == nullptr || attributes.depth != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
        return nullptr;
    }
    x->visual = visual;
    x->depth = attributes.depth;
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    if (x->gc == nullptr) return nullptr;
    return std::unique_ptr<X11Present>(new X11Present(std::move(x)));
}

X11Present::X11Present(std::unique_ptr<Handles> handles) : x_(std::move(handles)) {}

X11Present::~X11Present() {
    // SDL's display must still be open here, since each of these steps may use it.
    freeImage();
    XFreeGC(x_->display, x_->gc);
    XFlush(x_->display);
}

void X11Present::freeImage() {
    if (x_->image == nullptr) return;
    x_->image->data = nullptr; // the pixels are ours
    XDestroyImage(x_->image);
    x_->image = nullptr;
}

PixelBuffer X11Present::framebuffer(int width, int height) {
    if (width != width_ || height != height_ || x_->image == nullptr) {
        // The old image goes first, because assign may move the pixels it points to. A PixelBuffer
        // handed out earlier must not be used after that either.
        freeImage();
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        pixels_.assign(static_cast<size_t>(width_) * height_, 0);
        if (width_ > 0 && height_ > 0) {
            // Rows are packed without padding: at a width of 1024 each takes 4096 bytes.
            x_->image =
                XCreateImage(x_->display, x_->visual, static_cast<unsigned>(x_->depth), ZPixmap, 0,
                             reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                             static_cast<unsigned>(height_), 32, width_ * 4);
        }
        if (x_->image != nullptr) {
            // Our words are in this machine's byte order; Xlib swaps for a server that
            // wants the other one.
            x_->image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
        }
    }
    if (x_->image == nullptr) return {};
    return PixelBuffer{pixels_.data(), width_, height_, width_};
}

void X11Present::present(std::span<const SDL_Rect> rects) {
    if (x_->image == nullptr) return;
    for (const SDL_Rect& r : rects) {
        // Source and target positions are the same, as the framebuffer covers the window one to
        // one. Xlib has copied the pixels when this returns, so they may be drawn over at once.
        XPutImage(x_->display, x_->window, x_->gc, x_->image, r.x, r.y, r.x, r.y,
                  static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    }
    sendPendingRequests(x_->display);
}

} // namespace backend
