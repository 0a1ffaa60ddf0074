// The X side of the fault runs: structure and damage events, XGetImage, XWarpPointer.
#include "support/ScreenWatch.h"

#include <algorithm>
#include <bit>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

namespace harness {

using Clock = std::chrono::steady_clock;

// Observes and drives a window from a second X connection. The waits all go through `waitUntil`,
// which empties the event queue, tests a condition and then sleeps on the socket; `waitForWindow`
// and `waitForChange` only supply the condition. Damage events, once `watchDrawing` has asked for
// them, wake that sleep when the window is drawn into. The error handler set here covers the whole
// process and lets a request on a vanished window come back as a failed result. `connected()` must
// hold before the other methods are used.
ScreenWatch::ScreenWatch() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    // The game's window goes while the watch looks at it when the game ends.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    int error = 0;
    // -1 marks a server without the extension; `watchDrawing` then does nothing and the waits rely
    // on their regular second look.
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) damageEvent_ = -1;
    XSync(display_, False);
}

ScreenWatch::~ScreenWatch() {
    if (!display_) return;
    if (damage_) XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
}

// Looks only at direct children of the root that are viewable at this moment, and gives 0 for
// none. A child may vanish between XQueryTree and the later requests, so a failed request just
// skips it.
unsigned long ScreenWatch::findWindow(const std::string& className) {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, children[i], &attributes) ||
            attributes.map_state != IsViewable || !XGetClassHint(display_, children[i], &hint))
            continue;
        if (hint.res_class && className == hint.res_class) found = children[i];
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
}

// Damage is reported only when its region goes from empty to non-empty. Subtracting it empties the
// region, so the next drawing sends an event again; without this the first event would be the
// last.
void ScreenWatch::drain() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (damageEvent_ >= 0 && event.type == damageEvent_ + XDamageNotify)
            XDamageSubtract(display_, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None,
                            None);
    }
}

bool ScreenWatch::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        drain();
        // Tested before the time limit, so even a limit of 0 gets one check.
        if (done()) return true;
        // Reading pixels may have queued events already read from the connection: they
        // are handled before the wait, which sees only what is still to come.
        if (XQLength(display_) > 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return false;
        // Looked at again now and then as well: a change the server reports to no
        // window watched (a window mapped inside a manager's new frame) still ends it.
        pollfd entry{ConnectionNumber(display_), POLLIN, 0};
        // With 250 ms left and no events, the sleeps last about 100, 100 and 50 ms.
        poll(&entry, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
    }
}

unsigned long ScreenWatch::waitForWindow(const std::string& className,
                                         std::chrono::milliseconds limit) {
    unsigned long window = 0;
    // The result can be dropped: at the time limit the last search has left `window` at 0.
    waitUntil([&] { return (window = findWindow(className)) != 0; }, limit);
    return window;
}

bool ScreenWatch::windowGone(const std::string& className) {
    return findWindow(className) == 0;
}

void ScreenWatch::watchDrawing(unsigned long window) {
    if (damageEvent_ < 0) return;
    // One damage object is kept at a time, so watching another window ends the watch on the
    // previous one.
    if (damage_) XDamageDestroy(display_, damage_);
    damage_ = XDamageCreate(display_, window, XDamageReportNonEmpty);
    // The server has handled the request on return, so drawing after this call is reported.
    XSync(display_, False);
}

// Returns `area.width * area.height` values, with pixel (x, y) at index `y * width + x`, or an
// empty vector when XGetImage fails, which callers must tell apart from a picture.
std::vector<uint32_t> ScreenWatch::capture(unsigned long window, const Area& area) {
    XImage* image = XGetImage(display_, window, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image) return {};
    // Each channel read through the window's own masks and widened to 8 bits, so that
    // a screen of depth 30, 16 or 8 reads as 0xRRGGBB too.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    const Visual* visual = attributes.visual;
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
        if (mask == 0) return 0;
        const unsigned long top = mask >> std::countr_zero(mask);
        // For the 5-bit mask 0xF800 `top` is 31, so a channel value of 31 becomes 255 and 16
        // becomes 131.
        return static_cast<uint32_t>(((pixel & mask) >> std::countr_zero(mask)) * 255 / top);
    };
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back(channel(p, visual->red_mask) << 16 |
                             channel(p, visual->green_mask) << 8 | channel(p, visual->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

std::pair<int, int> ScreenWatch::screenSize() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
    return {attributes.width, attributes.height};
}

void ScreenWatch::movePointer(int x, int y) {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    // Xlib buffers requests, and no reply is awaited here that would send them.
    XFlush(display_);
}

void ScreenWatch::requestClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

bool waitForChange(ScreenWatch& watch, unsigned long window, const Area& area,
                   std::chrono::milliseconds limit) {
    return waitForChange(watch, window, area, watch.capture(window, area), limit);
}

bool waitForChange(ScreenWatch& watch, unsigned long window, const Area& area,
                   const std::vector<uint32_t>& before, std::chrono::milliseconds limit) {
    // Without a first picture there is nothing to compare, so this fails at once instead of
    // waiting.
    if (before.empty()) return false;
    return watch.waitUntil(
        [&] {
            const std::vector<uint32_t> now = watch.capture(window, area);
            // An unreadable window gives an empty vector, which differs from `before` but does not
            // count as a change.
            return !now.empty() && now != before;
        },
        limit);
}

} // namespace harness
