// The X11 driver: each part handed to the X11 code that does it.
#include "backend/sdl/x11/X11Driver.h"

#include "backend/sdl/x11/X11DisplayProbe.h"
#include "backend/sdl/x11/X11ImagePresenter.h"
#include "backend/sdl/x11/X11Keyboard.h"
#include "backend/sdl/x11/X11Wait.h"
#include "backend/sdl/x11/X11Window.h"
#include "backend/sdl/x11/XrandrModes.h"

#include <SDL.h>

#include <chrono>

namespace backend {

X11Driver::X11Driver(std::string name) : DisplayDriver(std::move(name)) {}

X11Driver::~X11Driver() = default;

std::string X11Driver::displayShown() const {
    return x11DisplayShown();
}

std::string X11Driver::problem() const {
    return x11DisplayProblem();
}

void X11Driver::beforeVideoStart() {
    // Without this SDL draws the window surface through software OpenGL, which costs
    // milliseconds per present instead of microseconds. On Wayland the same hint leaves
    // the window with no surface at all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL keeps the X error handler it finds when its video starts and puts it back
    // when the video stops, closing its connections after that: an error about a
    // window already gone, arriving then, must meet this handler and not Xlib's, which
    // ends the process.
    tolerateGoneWindows();
}

void X11Driver::setWindowClass(SDL_Window* window, const std::string& name) {
    setX11WindowClass(window, name);
}

bool X11Driver::markFullscreen(SDL_Window* window) {
    return setX11FullscreenState(window);
}

// With an ordinary 24-bit visual the game draws into an X image of ours, sent with no
// round trip per present.
std::unique_ptr<Presenter> X11Driver::presenter(SDL_Window* window) {
    return createX11DirectPresenter(window);
}

// A screen whose pixel format SDL has no name for (depth 30, 8-bit true colour): the
// picture goes through X images in the window's visual.
std::unique_ptr<Presenter> X11Driver::presenterWithoutSurface(SDL_Window* window,
                                                              std::string& error) {
    std::unique_ptr<Presenter> images = createX11ImagePresenter(window, error);
    if (!images) error = "X images: " + error;
    return images;
}

// SDL's show blocks until the window is mapped, for ever if a window manager lost the
// request; the window is mapped here first, and a window still unmapped after that is
// left to show when the manager gets to it (SDL hears of it then). On a screen without
// a window manager its own colour map (an 8-bit screen's) is installed here too.
bool X11Driver::show(SDL_Window* window) {
    const bool mapped = mapX11Window(window, std::chrono::seconds(2));
    installX11Colormap(window);
    return mapped;
}

void X11Driver::destroyWindow(SDL_Window* window) {
    destroyWindowAndSettle(window);
}

std::unique_ptr<ConnectionWait> X11Driver::waitFor(SDL_Window* window, int wakeFd) {
    return X11Wait::forWindow(window, wakeFd);
}

std::optional<bool> X11Driver::rightAltIsAltGr(SDL_Window* window) {
    return x11RightAltIsAltGr(window);
}

// XRandR is asked only when SDL itself draws on an X server: under Wayland or SDL's
// dummy driver a DISPLAY variable may still name some X server, which is not ours to
// change.
XrandrModes* X11Driver::modes() {
    if (!modesTried_) {
        modesTried_ = true;
        modes_ = XrandrModes::connect();
    }
    return modes_.get();
}

// Xwayland only emulates a mode change, for one client's windows, and the compositor
// shows the client's window scaled only once it is out of the compositor's hands: the
// game stretches its picture itself instead.
bool X11Driver::scalesModes() {
    XrandrModes* xrandr = modes();
    return xrandr != nullptr && xrandr->emulatesModes();
}

std::vector<DisplayMode> X11Driver::displayModes() {
    XrandrModes* xrandr = modes();
    return xrandr ? xrandr->modes() : std::vector<DisplayMode>{};
}

std::optional<DisplayMode> X11Driver::currentDisplayMode(SDL_Window* /*window*/) {
    XrandrModes* xrandr = modes();
    return xrandr ? xrandr->current() : std::nullopt;
}

namespace {

// SDL keeps the monitor's size from when it started, so after a change it neither
// resizes its full-screen window nor reports a size change. A window manager resizes a
// full-screen window to the new monitor by itself; without one the window is moved and
// resized here. Either way SDL then reports the new size, which the wait turns into a
// Resized event.
void fitWindowToScreen(SDL_Window* window, const Rect& monitor) {
    SDL_PumpEvents();
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width == monitor.w && height == monitor.h) return;
    moveResizeX11Window(window, monitor);
}

} // namespace

bool X11Driver::changeDisplayMode(SDL_Window* window, int width, int height, bool& screenChanged) {
    XrandrModes* xrandr = modes();
    Rect monitor;
    if (xrandr == nullptr) return false;
    if (!xrandr->change(width, height, monitor)) return false;
    screenChanged = true;
    if (window != nullptr) fitWindowToScreen(window, monitor);
    return true;
}

} // namespace backend
