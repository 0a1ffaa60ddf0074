// The X connection's descriptor from SDL's window, and the ppoll() on it.
#include "backend/sdl/X11Wait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>

#include <cerrno>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace backend {

void sendPendingRequests(void* display) {
    auto* d = static_cast<Display*>(display);
    LockDisplay(d);
    _XSend(d, nullptr, 0);
    UnlockDisplay(d);
}

std::optional<X11Wait> X11Wait::forWindow(SDL_Window* window, int wakeFd) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return std::nullopt;
    }
    Display* display = info.info.x11.display;
    return X11Wait(display, info.info.x11.window, ConnectionNumber(display), wakeFd);
}

bool X11Wait::hasQueuedEvents(bool motionParked) const {
    return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > (motionParked ? 1 : 0);
}

X11Wait::Woke X11Wait::wait(std::optional<int64_t> timeoutUs, bool watchConnection) {
    // Requests still held by Xlib would otherwise wait with us (none, as a rule: then
    // this costs no system call).
    sendPendingRequests(display_);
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

namespace {

int xinputOpcode(Display* display) {
    static Display* askedFor = nullptr;
    static int opcode = -1;
    if (askedFor != display) {
        int event = 0, error = 0;
        if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) opcode = -1;
        askedFor = display;
    }
    return opcode;
}

} // namespace

std::optional<X11Wait::PointerPlace> X11Wait::takeMotionOnly(bool motionParked) {
    auto* display = static_cast<Display*>(display_);
    const int xinput = xinputOpcode(display);
    LockDisplay(display);
    // Xlib's own read: XEventsQueued() would not read with a parked motion queued.
    const int queued = _XEventsQueued(display, QueuedAfterReading);
    bool onlyMotion = queued > (motionParked ? 1 : 0);
    for (_XQEvent* e = display->head; onlyMotion && e != nullptr; e = e->next) {
        const XEvent& event = e->event;
        // SDL has XInput's motion sent for its window instead of the core one; the raw
        // motion beside it is read only in relative mouse mode.
        const bool xinputMotion =
            event.type == GenericEvent && event.xcookie.extension == xinput &&
            (event.xcookie.evtype == XI_Motion || event.xcookie.evtype == XI_RawMotion);
        const bool coreMotion = event.type == MotionNotify && event.xmotion.window == window_;
        onlyMotion = xinputMotion || coreMotion;
    }
    UnlockDisplay(display);
    if (!onlyMotion) return std::nullopt;

    std::optional<XEvent> last; // the latest motion over the window, with its data
    std::optional<PointerPlace> place;
    auto drop = [display](XEvent& event) {
        if (event.type == GenericEvent) XFreeEventData(display, &event.xcookie);
    };
    for (int left = queued; left > 0; --left) {
        XEvent event;
        XNextEvent(display, &event); // from the queue: no read
        std::optional<PointerPlace> here;
        if (event.type == MotionNotify) {
            here = PointerPlace{event.xmotion.x, event.xmotion.y};
        } else if (XGetEventData(display, &event.xcookie) && event.xcookie.evtype == XI_Motion) {
            const auto* device = static_cast<const XIDeviceEvent*>(event.xcookie.data);
            // A touch screen's emulated pointer is left to SDL, as SDL does.
            if (device->event == window_ && !(device->flags & XIPointerEmulated))
                here = PointerPlace{static_cast<int>(device->event_x),
                                    static_cast<int>(device->event_y)};
        }
        if (!here) {
            drop(event);
            continue;
        }
        if (last) drop(*last);
        last = event;
        place = here;
    }
    if (!last) return std::nullopt; // nothing moved over the window
    XPutBackEvent(display, &*last); // with a copy of its data, for SDL to fetch
    drop(*last);
    return place;
}

} // namespace backend
