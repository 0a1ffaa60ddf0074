// Waiting on the X connection directly: one ppoll() that ends at a deadline, when the
// X server sends something, or when another thread of the program wakes the loop.
// SDL's own wait looks at the connection several times per call; this looks once, and
// SDL's pump is then run once per wake-up.
#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;
struct _XDisplay;

namespace backend {

class X11Wait {
  public:
    // Null when the window is not an X11 window (Wayland, or no window yet).
    static std::optional<X11Wait> forWindow(SDL_Window* window, int wakeFd);

    // Events that Xlib has read already (while it waited for a reply, for instance):
    // they are in no socket any more, so a wait on it would not see them. No system call.
    bool hasQueuedEvents() const;

    enum class Woke { Deadline, Input, Wake, Interrupted };
    // Sends what Xlib holds (XFlush, which also reads what the server has sent: then
    // the wait ends at once), then waits until the deadline (none: for ever) for the X
    // server (unless `watchConnection` is false) or the wake descriptor.
    Woke wait(std::optional<int64_t> timeoutUs, bool watchConnection = true);
    // Whether the server has sent anything not yet handled: queued in Xlib, or waiting
    // in the socket (a poll that does not wait).
    bool inputWaiting() const;

  private:
    X11Wait(_XDisplay* display, int fd, int wakeFd) : display_(display), fd_(fd), wakeFd_(wakeFd) {}
    _XDisplay* display_; // the window's Display
    int fd_;             // its connection
    int wakeFd_;         // an eventfd other threads write to, or -1
};

} // namespace backend
