// Waiting on the X connection directly: one ppoll() that ends at a deadline, when the
// X server sends something, or when another thread of the program wakes the loop.
// SDL's own wait looks at the connection several times per call; this looks once, and
// SDL's pump is then run once per wake-up.
#pragma once

#include "backend/sdl/DisplayDriver.h"

#include <cstdint>
#include <memory>
#include <optional>

struct SDL_Window;
struct _XDisplay;

namespace backend {

class X11Wait final : public ConnectionWait {
  public:
    // Null when the window is not an X11 window.
    static std::unique_ptr<X11Wait> forWindow(SDL_Window* window, int wakeFd);

    // Events that Xlib has read already (while it waited for a reply, for instance). No
    // system call.
    bool hasQueuedEvents() const override;
    // Queued in Xlib, or waiting in the socket (a poll that does not wait).
    bool inputWaiting() const override;
    // Sends what Xlib holds with XFlush, which also reads what the server has sent
    // (then the wait ends at once), and ppoll()s.
    Woke wait(std::optional<int64_t> timeoutUs, bool watchConnection) override;

  private:
    X11Wait(_XDisplay* display, int fd, int wakeFd) : display_(display), fd_(fd), wakeFd_(wakeFd) {}
    _XDisplay* display_; // the window's Display
    int fd_;             // its connection
    int wakeFd_;         // an eventfd other threads write to, or -1
};

} // namespace backend
