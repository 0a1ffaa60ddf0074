// Direct X11 requests on SDL's window: class hint, full-screen state, area after a mode change.
#include "backend/sdl/x11/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace backend {

// Acts on an SDL window through raw Xlib calls. The functions that take a window begin with this
// lookup, which yields SDL's own Display and X window id, and they skip their X requests when it
// fails; both outputs are then left as they were. Class, geometry and state changes are flushed
// without waiting for an answer, while mapping polls the server. The error handler further down is
// state of the whole process.
bool x11WindowOf(SDL_Window* window, Display*& display, unsigned long& xwindow) {
    SDL_SysWMinfo info;
    // SDL checks this version to learn which struct layout the caller was built with, so it is set
    // before the query.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

void setX11WindowClass(SDL_Window* window, const std::string& name) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (name.empty() || !x11WindowOf(window, display, xwindow)) return;
    // XClassHint takes non-const char pointers, so the name is copied into a writable buffer with
    // its own terminator.
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    XClassHint hint;
    hint.res_name = text.data();
    hint.res_class = text.data();
    XSetClassHint(display, xwindow, &hint);
    XFlush(display);
}

bool moveResizeX11Window(SDL_Window* window, const Rect& area) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (area.empty() || !x11WindowOf(window, display, xwindow)) return false;
    XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.w),
                      static_cast<unsigned>(area.h));
    XFlush(display);
    return true;
}

bool mapX11Window(SDL_Window* window, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kAskAgain = std::chrono::milliseconds(250);
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11WindowOf(window, display, xwindow)) return false;
    const auto end = Clock::now() + limit;
    auto askedAt = Clock::now();
    XMapRaised(display, xwindow);
    for (;;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
        // IsUnviewable (mapped under an unmapped parent) counts as mapped too. The query above is
        // a round trip, so it also pushes out the map request.
        if (attributes.map_state != IsUnmapped) return true;
        const auto now = Clock::now();
        // Tested after the state, so even a limit of 0 gets one look at the window.
        if (now >= end) return false;
        if (now - askedAt >= kAskAgain) {
            XMapRaised(display, xwindow);
            askedAt = now;
        }
        SDL_Delay(2);
    }
}

bool setX11FullscreenState(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11WindowOf(window, display, xwindow)) return false;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // Replaces the whole list of states, leaving full screen as the only one. Format 32 data is
    // passed as an array of longs, which an Atom matches.
    XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XFlush(display);
    return true;
}

bool installX11Colormap(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11WindowOf(window, display, xwindow)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
    const int screen = XScreenNumberOfScreen(attributes.screen);
    if (attributes.colormap == None || attributes.colormap == DefaultColormap(display, screen) ||
        attributes.map_installed)
        return false;
    // A window manager owns the screen's manager selection (ICCCM's WM_Sn).
    const std::string selection = "WM_S" + std::to_string(screen);
    if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None)
        return false;
    XInstallColormap(display, attributes.colormap);
    XFlush(display);
    return true;
}

namespace {
XErrorHandler previousErrorHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}
} // namespace

void tolerateGoneWindows() {
    XErrorHandler previous = XSetErrorHandler(onXError);
    // On a second call the handler found is onXError itself; storing it would make it call itself
    // without end.
    if (previous != onXError) previousErrorHandler = previous;
}

void destroyWindowAndSettle(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    // Looked up before the destruction, since the SDL window cannot be asked afterwards.
    bool onX11 = x11WindowOf(window, display, xwindow);
    SDL_DestroyWindow(window);
    if (onX11) XSync(display, False);
}

} // namespace backend
