// Xlib queries on a connection of the test's own, separate from SDL's.
#include "support/XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace harness {

// Answers questions about windows with direct requests to the server, over a connection that the
// object owns. A test usually gets an id from `findWindowByClass` and passes it to the other
// methods, which keep nothing between calls. Missing things come back as 0, an empty value or
// nullopt. Only `pixel` replaces the X error handler, and only for its own request. `connected()`
// must hold before any query.
XProbe::XProbe() : display_(XOpenDisplay(nullptr)) {}

XProbe::~XProbe() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

std::pair<int, int> XProbe::screenSize() {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &width, &height, &border,
                 &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// Unlike a search for visible windows, this also finds one that is not mapped; `area()` tells
// whether it is viewable. The first match in the server's stacking order, bottom to top, wins.
unsigned long XProbe::findWindowByClass(const std::string& className) {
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

std::string XProbe::windowTitle(unsigned long window) {
    const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 allows a title of up to 4096 bytes. A missing
    // property or one of another type yields no items, and the title stays empty.
    if (XGetWindowProperty(display_, window, netWmName, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    return title;
}

std::vector<uint32_t> XProbe::iconProperty(unsigned long window) {
    const Atom netWmIcon = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<uint32_t> values;
    // The limit is 1,048,576 values; a 256 x 256 icon needs 2 + 65,536 of them.
    if (XGetWindowProperty(display_, window, netWmIcon, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Format 32 properties come as longs, whatever their size.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        // Where long has 64 bits, the cast keeps the lower 32, which hold the value.
        for (unsigned long i = 0; i < items; ++i)
            values.push_back(static_cast<uint32_t>(longs[i]));
    }
    if (data != nullptr) XFree(data);
    return values;
}

std::optional<WindowArea> XProbe::area(unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    Window child = 0;
    WindowArea result;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's 0,0 to the root gives the place on the screen.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x, &result.y,
                          &child);
    result.width = attributes.width;
    result.height = attributes.height;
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

std::optional<uint32_t> XProbe::pixel(unsigned long window, int x, int y) {
    // Errors of earlier requests are delivered here, to the handler they belong to, before it is
    // swapped.
    XSync(display_, False);
    auto previous = XSetErrorHandler(ignoreXError);
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // Collects errors of this request while they are still ignored; only then is the previous
    // handler put back.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (image == nullptr) return std::nullopt;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Drops whatever lies above the low 24 bits: 0xFF102030 becomes 0x102030.
    return static_cast<uint32_t>(value & 0xFFFFFF);
}

bool XProbe::sendDeleteRequest(unsigned long window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
    // True means that the event was sent, not that the window has closed.
    return sent != 0;
}

} // namespace harness
