// The X server seen from the test: structure, RandR and damage events, window queries,
// XGetImage, XWarpPointer and the close request.
#include "support/desktop/ScreenWatch.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>

namespace harness {

using Clock = std::chrono::steady_clock;

// Holds one connection to the X server and answers questions about windows, pixels and drawing
// through it. The constructor selects the root's events; waits then take events off the shared
// queue, pass them to handle, and look again at what the caller wants. Because waitUntil discards
// the events it drains, a window mapped during such a wait is no longer seen by nextMapped.
// Captured pixels come back as 0xRRGGBB whatever the screen's format, which lets waitForChange and
// darkPixels work on plain numbers. connected() must be true before the other calls, since they
// use the display without checking it.
ScreenWatch::ScreenWatch(XErrors errors) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    // A window may go while a test looks at it (the game's, when the game ends); that is
    // no reason to end the test.
    if (errors == XErrors::Ignored) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureNotifyMask | StructureNotifyMask);
    XRRSelectInput(display_, root, RRScreenChangeNotifyMask);
    int error = 0;
    // Extension events are numbered from a base the server assigns; -1 stands for a server without
    // damage, and turns watchDrawing into a no-op.
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) damageEvent_ = -1;
    // The round trip makes sure the server has the selections before the caller starts a program
    // whose windows should be noticed.
    XSync(display_, False);
}

ScreenWatch::~ScreenWatch() {
    if (!display_) return;
    if (damage_) XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
}

// Looks at the root's direct children, so a window that a manager has put inside a frame is not
// found by its own class. A window that goes between the tree query and the look at it is skipped
// where errors are ignored.
unsigned long ScreenWatch::findMappedWindow(const std::string& className) {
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

void ScreenWatch::handle(const void* any) {
    const auto* event = static_cast<const XEvent*>(any);
    // The type is compared at run time, as it depends on the base. Subtracting with no region
    // clears the whole damage, without which a non-empty report would not come again.
    if (damageEvent_ >= 0 && event->type == damageEvent_ + XDamageNotify)
        XDamageSubtract(display_, reinterpret_cast<const XDamageNotifyEvent*>(event)->damage, None,
                        None);
}

void ScreenWatch::drain() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(&event);
    }
}

// The condition is checked at least once, even with a limit of zero, and after the queue is
// emptied, so it sees the state the events told of. It may itself talk to the server.
bool ScreenWatch::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        drain();
        if (done()) return true;
        // Reading pixels may have queued events already read from the connection: they
        // are handled before the wait, which sees only what is still to come.
        if (XQLength(display_) > 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return false;
        // Looked at again now and then as well: a change the server reports to no
        // window watched (a window mapped inside a manager's new frame) still ends it.
        pollfd entry{ConnectionNumber(display_), POLLIN, 0};
        // The result is not needed: event, timeout or interruption, the loop looks again. With
        // 2500 ms left it sleeps 100 ms at most, with 40 ms left just 40.
        poll(&entry, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
    }
}

unsigned long ScreenWatch::waitForWindow(const std::string& className,
                                         std::chrono::milliseconds limit) {
    unsigned long window = 0;
    // The condition stores its finding as it goes; a failed look stores 0, which is what the
    // caller gets at the limit.
    waitUntil([&] { return (window = findMappedWindow(className)) != 0; }, limit);
    return window;
}

bool ScreenWatch::windowGone(const std::string& className) {
    return findMappedWindow(className) == 0;
}

// Events are taken one at a time and the loop stops at the first match, so a second window mapped
// meanwhile stays queued for the next call.
MappedWindow ScreenWatch::nextMapped(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    MappedWindow mapped;
    while (mapped.id == 0) {
        while (mapped.id == 0 && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(&event);
            // Children of the root are the top-level windows (no window manager runs).
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_)) {
                mapped.id = event.xmap.window;
            }
        }
        if (mapped.id != 0) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return mapped;
        pollfd entry{ConnectionNumber(display_), POLLIN, 0};
        // An interrupted poll goes round again with the remaining time worked out afresh; other
        // failures end the wait with id 0.
        if (poll(&entry, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return mapped;
    }
    XClassHint hint{};
    // A window without a class hint is still returned, with both names empty.
    if (XGetClassHint(display_, mapped.id, &hint)) {
        if (hint.res_name != nullptr) mapped.instanceName = hint.res_name;
        if (hint.res_class != nullptr) mapped.className = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return mapped;
}

void ScreenWatch::watchDrawing(unsigned long window) {
    if (damageEvent_ < 0) return;
    // One window is followed at a time: a new watch replaces the old one.
    if (damage_) XDamageDestroy(display_, damage_);
    // The server reports when the damage goes from empty to non-empty, so a burst of drawing costs
    // one event until handle clears it.
    damage_ = XDamageCreate(display_, window, XDamageReportNonEmpty);
    XSync(display_, False);
}

void ScreenWatch::stopWatchingDrawing() {
    if (!damage_) return;
    XDamageDestroy(display_, damage_);
    damage_ = 0;
    XSync(display_, False);
}

namespace {

// The image's pixel values, row by row. A player that looks at the court on every
// frame cannot afford a call per pixel: 32-bit pixels in this machine's byte order (the
// common screen) are read as they lie in the image, to the screen's depth as XGetPixel
// reads them.
std::vector<unsigned long> pixelValues(XImage* image, int width, int height) {
    std::vector<unsigned long> values;
    values.reserve(static_cast<size_t>(width) * height);
    const bool hostOrder =
        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    if (image->bits_per_pixel == 32 && hostOrder) {
        // Depth 24 gives 0xFFFFFF, which drops the unused top byte. Depth 32 is a case of its own,
        // since shifting a 32-bit value by 32 is undefined.
        const uint32_t depthBits =
            image->depth >= 32 ? ~uint32_t{0} : (uint32_t{1} << image->depth) - 1;
        for (int y = 0; y < height; ++y) {
            // Rows are stepped by the image's own stride, which may hold padding beyond width
            // times 4.
            const char* row = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
            for (int x = 0; x < width; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * 4, sizeof value);
                values.push_back(value & depthBits);
            }
        }
        return values;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values.push_back(XGetPixel(image, x, y));
    return values;
}

// The screen shows every pixel through the colour map installed on it: a window whose
// own map is not installed (on an 8-bit screen, which holds one map at a time) shows
// other colours than its pixels name. The court is mostly one colour: a value is looked
// up once for the run of equal pixels it starts.
std::vector<uint32_t> throughInstalledColormap(Display* display, XImage* image, int width,
                                               int height) {
    int count = 0;
    Colormap* installed = XListInstalledColormaps(display, DefaultRootWindow(display), &count);
    if (installed == nullptr) return {};
    const Colormap shown = count > 0 ? installed[0] : DefaultColormap(display, 0);
    XFree(installed);
    const std::vector<unsigned long> values = pixelValues(image, width, height);
    std::vector<unsigned long> distinct;
    // Dropping repeats within a run first keeps the sort small: 7 7 3 3 7 gives 7 3 7 here, then 3
    // 7 once sorted and made unique.
    for (size_t i = 0; i < values.size(); ++i)
        if (i == 0 || values[i] != values[i - 1]) distinct.push_back(values[i]);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<XColor> colours(distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i)
        colours[i].pixel = distinct[i];
    // All the distinct values go in a single request, one round trip instead of one for each
    // colour.
    XQueryColors(display, shown, colours.data(), static_cast<int>(colours.size()));
    std::vector<uint32_t> pixels;
    pixels.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && values[i] == values[i - 1]) {
            pixels.push_back(pixels.back());
            continue;
        }
        // The search cannot miss, as every value was put in the list, and colours has the same
        // order, so the position serves both.
        const size_t at =
            std::lower_bound(distinct.begin(), distinct.end(), values[i]) - distinct.begin();
        const XColor& c = colours[at];
        // X gives 16 bits a channel; the high byte is kept, so 0xFFFF becomes 0xFF.
        pixels.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8));
    }
    return pixels;
}

} // namespace

// Reads the area once, then turns pixel values into colours by one of three ways: the installed
// colour map, a plain copy, or the visual's masks. The image is destroyed on every path after it
// was obtained.
std::vector<uint32_t> ScreenWatch::capture(unsigned long window, const base::Rect& area) {
    XImage* image = XGetImage(display_, window, area.x, area.y, static_cast<unsigned>(area.w),
                              static_cast<unsigned>(area.h), AllPlanes, ZPixmap);
    if (!image) return {};
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    const Visual* visual = attributes.visual;
    // Masks describe the colour by themselves only for TrueColor. Even then, a window of another
    // visual than the screen's default whose map is not installed is read through the installed
    // map; with the default visual the masks are enough.
    if (visual->c_class != TrueColor ||
        (!attributes.map_installed && visual != DefaultVisualOfScreen(attributes.screen))) {
        std::vector<uint32_t> shown = throughInstalledColormap(display_, image, area.w, area.h);
        XDestroyImage(image);
        return shown;
    }
    const std::vector<unsigned long> values = pixelValues(image, area.w, area.h);
    XDestroyImage(image);
    std::vector<uint32_t> pixels;
    pixels.reserve(values.size());
    // 8 bits a channel: the value is 0xRRGGBB already.
    if (visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF) {
        for (const unsigned long p : values)
            pixels.push_back(static_cast<uint32_t>(p & 0xFFFFFF));
        return pixels;
    }
    // Each channel read through the window's own masks and widened to 8 bits, so that
    // a screen of depth 30, 16 or 8 reads as 0xRRGGBB too.
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
        if (mask == 0) return 0;
        // Example for mask 0xF800: it starts at bit 11, so top is 31, and a field of 16 widens to
        // 16 * 255 / 31 = 131, while 31 becomes the full 255.
        const unsigned long top = mask >> std::countr_zero(mask);
        return static_cast<uint32_t>(((pixel & mask) >> std::countr_zero(mask)) * 255 / top);
    };
    for (const unsigned long p : values)
        pixels.push_back(channel(p, visual->red_mask) << 16 | channel(p, visual->green_mask) << 8 |
                         channel(p, visual->blue_mask));
    return pixels;
}

void ScreenWatch::movePointer(int x, int y) {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    // The flush sends the request without waiting for the server; sync() is the call that waits.
    XFlush(display_);
}

void ScreenWatch::sync() {
    XSync(display_, False);
}

unsigned long ScreenWatch::root() const {
    return DefaultRootWindow(display_);
}

std::pair<int, int> ScreenWatch::screenSize() {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &width, &height, &border,
                 &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// Unlike findMappedWindow, this does not ask for the map state, so hidden windows count too. The
// first match in the server's stacking order, from the bottom, is returned.
unsigned long ScreenWatch::findWindowByClass(const std::string& className) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display_, children[i], &hint)) {
            if (hint.res_class != nullptr && className == hint.res_class) found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::string ScreenWatch::windowTitle(unsigned long window) {
    const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so at most 4096 bytes of title are read. A window without
    // the property yields no data and an empty title.
    if (XGetWindowProperty(display_, window, netWmName, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    return title;
}

std::vector<uint32_t> ScreenWatch::iconProperty(unsigned long window) {
    const Atom netWmIcon = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<uint32_t> values;
    // Up to 1048576 values are read, enough for the two size words and the pixels of an icon
    // somewhat under 1024 by 1024.
    if (XGetWindowProperty(display_, window, netWmIcon, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Format 32 properties come as longs, whatever their size.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < items; ++i)
            values.push_back(static_cast<uint32_t>(longs[i]));
    }
    if (data != nullptr) XFree(data);
    return values;
}

std::optional<WindowArea> ScreenWatch::area(unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    Window child = 0;
    WindowArea result;
    // The attributes give a position relative to the parent, which may be a manager's frame.
    // Translating the window's own corner (0, 0) gives its place on the screen.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x, &result.y,
                          &child);
    result.w = attributes.width;
    result.h = attributes.height;
    result.viewable = attributes.map_state == IsViewable;
    return result;
}

namespace {

// A pixel outside the window is an X error, which must fail the check, not end the test
// program in Xlib's default handler.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

std::optional<uint32_t> ScreenWatch::pixel(unsigned long window, int x, int y) {
    // Errors of earlier requests arrive here, while the previous handler is still in place, and
    // are not swallowed by the quiet one.
    XSync(display_, False);
    auto previous = XSetErrorHandler(ignoreXError);
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // Errors come asynchronously, so the server must be done before the previous handler returns.
    // The handler is one for the whole program, hence the short swap.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (image == nullptr) return std::nullopt;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<uint32_t>(value & 0xFFFFFF);
}

bool ScreenWatch::requestClose(unsigned long window) {
    XEvent event;
    // The unused data fields of the message go out as zeros.
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty mask the server delivers the event to the client that created the window,
    // whatever that client has selected.
    const Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
    // This tells that the message was sent, not that the window closed: the program decides that,
    // and windowGone can be waited on for it.
    return sent != 0;
}

bool waitForChange(ScreenWatch& watch, unsigned long window, const base::Rect& area,
                   std::chrono::milliseconds limit) {
    // The picture to compare with is taken here, so a change made before the call is not noticed;
    // a caller that triggers the change itself passes an earlier capture instead.
    return waitForChange(watch, window, area, watch.capture(window, area), limit);
}

int darkPixels(const std::vector<uint32_t>& pixels) {
    int dark = 0;
    // Dark means a channel sum below 300: grey 99 sums to 297 and counts, grey 100 does not. A
    // pure red of 255 counts as well.
    for (const uint32_t p : pixels)
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100) ++dark;
    return dark;
}

bool waitForChange(ScreenWatch& watch, unsigned long window, const base::Rect& area,
                   const std::vector<uint32_t>& before, std::chrono::milliseconds limit) {
    // Without a readable first picture there is nothing to compare, so the call fails at once
    // instead of waiting out the limit.
    if (before.empty()) return false;
    return watch.waitUntil(
        [&] {
            const std::vector<uint32_t> now = watch.capture(window, area);
            // A capture that fails is no change; otherwise a window that vanished would pass for
            // one that drew something.
            return !now.empty() && now != before;
        },
        limit);
}

} // namespace harness
