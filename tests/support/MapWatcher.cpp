// Listens on the root window for SubstructureNotify and sleeps in poll() on the connection.
#include "support/MapWatcher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <poll.h>

namespace harness {

// Reports top-level windows as the server maps them, using a connection of its own. The
// constructor selects the root's events and syncs, so a window mapped after it returns is not
// missed, even before `nextMapped` is called. Each call takes events up to the first fitting one
// and leaves later ones queued for the next call. Callers check `connected()` first.
MapWatcher::MapWatcher() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

MapWatcher::~MapWatcher() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

MappedWindow MapWatcher::nextMapped(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    MappedWindow mapped;
    while (mapped.id == 0) {
        // Xlib may already hold events in its queue, which poll() on the socket would not show.
        while (mapped.id == 0 && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // Children of the root are the top-level windows (no window manager runs).
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_)) {
                mapped.id = event.xmap.window;
            }
        }
        if (mapped.id != 0) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return mapped;
        pollfd entry{ConnectionNumber(display_), POLLIN, 0};
        // An interrupted poll goes round again with the time left to the fixed `end`.
        if (poll(&entry, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return mapped;
    }
    XClassHint hint{};
    if (XGetClassHint(display_, mapped.id, &hint)) {
        if (hint.res_name != nullptr) mapped.instanceName = hint.res_name;
        if (hint.res_class != nullptr) mapped.className = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return mapped;
}

} // namespace harness
