// Waiting on the X connection directly: one ppoll() that ends at a deadline, when the
// X server sends something, or when another thread of the program wakes the loop.
// SDL's own wait looks at the connection several times per call (each look is a read
// that finds nothing); this looks once, and SDL's pump is then run once per wake-up.
#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

namespace backend {

// Hands what Xlib holds of this display's requests to the X server (a write when
// anything is held, else nothing), without reading the connection as XFlush does.
void sendPendingRequests(void* display);

class X11Wait {
  public:
    // Null when the window is not an X11 window (Wayland, or no window yet).
    static std::optional<X11Wait> forWindow(SDL_Window* window, int wakeFd);

    // Events that Xlib has read already (while it waited for a reply, for instance):
    // they are in no socket any more, so a wait on it would not see them. A motion
    // parked by takeMotionOnly() does not count. No system call.
    bool hasQueuedEvents(bool motionParked) const;

    enum class Woke { Deadline, Input, Wake, Interrupted };
    // Sends what Xlib holds, then waits until the deadline (none: for ever) for
    // the X server (unless `watchConnection` is false) or the wake descriptor. Does not
    // read the X connection.
    Woke wait(std::optional<int64_t> timeoutUs, bool watchConnection = true);
    struct PointerPlace {
        int x, y;
    };
    // After a wake-up for input: reads what the X server sent into Xlib's queue, and
    // when that is nothing but pointer motion over the window, takes it out and returns
    // where the pointer went. SDL's pump, which reads the connection three times more to
    // find the queue empty, is then not needed for the commonest input of play. The last
    // motion is put back (parked) at the head of the queue for SDL to handle with
    // whatever input comes next, so that SDL's own idea of the pointer, by which it
    // places clicks, never falls behind. Null, with everything left in the queue, when
    // anything else came.
    std::optional<PointerPlace> takeMotionOnly(bool motionParked);

  private:
    X11Wait(void* display, unsigned long window, int fd, int wakeFd)
        : display_(display), window_(window), fd_(fd), wakeFd_(wakeFd) {}
    void* display_; // the window's Display
    unsigned long window_;
    int fd_;     // its connection
    int wakeFd_; // an eventfd other threads write to, or -1
};

} // namespace backend
