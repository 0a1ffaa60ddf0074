// The drawing's damage reports, read as they come and taken off at once, so that the
// next drawing reports again; nothing on this connection waits for the server.
#include "support/desktop/FrameTimes.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace harness {

// Times each drawing into a window by its damage events. The constructor sets up the connection
// and damage object before the thread starts; from then on only run() uses the display, until the
// destructor has joined it. The two sides share frames_ under mutex_, so longestGap() can be asked
// while frames still arrive. If setup fails, no thread starts and watching() stays false.
FrameTimes::FrameTimes(unsigned long window) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    int error = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &error) || pipe2(stop_, O_CLOEXEC) != 0)
        return;
    damage_ = XDamageCreate(display_, window, XDamageReportNonEmpty);
    XSync(display_, False);
    thread_ = std::thread([this] { run(); });
}

FrameTimes::~FrameTimes() {
    if (thread_.joinable()) {
        // Wakes the poll in run(), which has no timeout; without it the join could wait forever.
        const char end = 0;
        (void)!write(stop_[1], &end, 1);
        thread_.join();
    }
    for (const int fd : stop_)
        if (fd >= 0) close(fd);
    if (!display_) return;
    if (damage_) XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
}

void FrameTimes::run() {
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify) continue;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                frames_.push_back(Clock::now());
            }
            // XDamageReportNonEmpty reports again only after the damage was emptied, so drawings
            // before this count as one frame.
            XDamageSubtract(display_, damage_, None, None);
            XFlush(display_);
        }
        // Xlib may already hold events in its own queue, which poll cannot see, hence the XPending
        // loop first.
        pollfd entries[] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) continue;
        if (entries[1].revents != 0) return;
        // The server gone: nothing more will be drawn.
        if (entries[0].revents & (POLLHUP | POLLERR)) return;
    }
}

FrameTimes::Clock::duration FrameTimes::longestGap(Clock::time_point from,
                                                   Clock::time_point to) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    Clock::duration longest{};
    Clock::time_point previous = from;
    for (const Clock::time_point frame : frames_) {
        if (frame <= from || frame >= to) continue;
        longest = std::max(longest, frame - previous);
        previous = frame;
    }
    // With frames at 30 and 80 between 0 and 100, the gaps are 30, 50 and 20, giving 50; with no
    // frame, the whole 100.
    return std::max(longest, to - previous);
}

} // namespace harness
