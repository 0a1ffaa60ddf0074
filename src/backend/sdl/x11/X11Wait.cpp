// The X connection's descriptor from SDL's window, and the ppoll() on it.
#include "backend/sdl/x11/X11Wait.h"
#include "backend/sdl/x11/X11Window.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace backend {

std::unique_ptr<X11Wait> X11Wait::forWindow(SDL_Window* window, int wakeFd) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (!x11WindowOf(window, display, xwindow) || display == nullptr) return nullptr;
    return std::unique_ptr<X11Wait>(new X11Wait(display, ConnectionNumber(display), wakeFd));
}

bool X11Wait::hasQueuedEvents() const {
    return XEventsQueued(display_, QueuedAlready) > 0;
}

bool X11Wait::inputWaiting() const {
    pollfd connection{fd_, POLLIN, 0};
    return hasQueuedEvents() || poll(&connection, 1, 0) > 0;
}

ConnectionWait::Woke X11Wait::wait(std::optional<int64_t> timeoutUs, bool watchConnection) {
    // Requests still held by Xlib would otherwise wait with us. XFlush reads what the
    // server has sent as well, into Xlib's queue, where no wait on the socket sees it.
    XFlush(display_);
    if (watchConnection && hasQueuedEvents()) return Woke::Input;
    pollfd fds[2] = {{watchConnection ? fd_ : -1, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const nfds_t count = wakeFd_ >= 0 ? 2 : 1;
    timespec span{};
    if (timeoutUs) {
        const int64_t us = *timeoutUs > 0 ? *timeoutUs : 0;
        span.tv_sec = static_cast<time_t>(us / 1000000);
        span.tv_nsec = static_cast<long>(us % 1000000) * 1000;
    }
    const int ready = ppoll(fds, count, timeoutUs ? &span : nullptr, nullptr);
    if (ready < 0) return Woke::Interrupted; // a signal: SDL's pump turns it into a quit
    if (ready == 0) return Woke::Deadline;
    if (count == 2 && (fds[1].revents & POLLIN)) {
        uint64_t times = 0;
        (void)!read(wakeFd_, &times, sizeof times);
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return Woke::Wake;
    }
    return Woke::Input;
}

} // namespace backend
