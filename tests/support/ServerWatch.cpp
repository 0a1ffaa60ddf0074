// The X server's events that a test waits on: structure changes and screen changes.
#include "support/ServerWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>

namespace harness {

ServerWatch::ServerWatch() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    // A window may go while a test looks at it; that is no reason to end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureNotifyMask | StructureNotifyMask);
    XRRSelectInput(display_, root, RRScreenChangeNotifyMask);
    XSync(display_, False);
}

ServerWatch::~ServerWatch() {
    if (display_) XCloseDisplay(display_);
}

// The events were asked for before the first check, so a change that comes after any
// check wakes the wait.
bool ServerWatch::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{ConnectionNumber(display_), POLLIN, 0};
        poll(&entry, 1, static_cast<int>(left.count()));
    }
}

} // namespace harness
