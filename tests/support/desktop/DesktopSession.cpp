// Starting the private desktop, and reading the screen from outside the game.
#include "support/desktop/DesktopSession.h"
#include "support/headless/ProgramName.h"

#include "support/desktop/ChildProcess.h"
#include "support/desktop/Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace harness {

using namespace std::chrono_literals;

namespace {

// One connection for the short looks of this file; the watch keeps its own.
struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

bool hasClass(Display* display, Window window, const std::string& className) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const bool match = hint.res_class && className == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return match;
}

// A viewable window of the class among the root's children and their children (a
// window manager puts each client into a frame of its own).
Window findClient(Display* display, Window parent, const std::string& className, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (hasClass(display, children[i], className))
            found = children[i];
        else if (depth > 0)
            found = findClient(display, children[i], className, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// Asks for the structure events of the window's children and theirs, down to `depth`.
void hearChildren(Display* display, Window window, int depth) {
    XSelectInput(display, window, SubstructureNotifyMask);
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (depth == 0 || !XQueryTree(display, window, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i)
        hearChildren(display, children[i], depth - 1);
    if (children) XFree(children);
}

} // namespace

DesktopSession::DesktopSession(Manager manager, bool offer800x600) {
    if (dir_.path().empty()) {
        error_ = "no scratch folder";
        return;
    }
    server_ = std::make_unique<harness::XvfbServer>(1024, 768);
    if (!server_->running()) {
        error_ = server_->error();
        return;
    }
    // Xvfb lists only its start size; the game's size is added as a second mode.
    if (offer800x600) error_ = harness::addMode800x600();
    if (!error_.empty()) return;
    // A key that xdotool holds a little long on a busy machine would repeat, and one
    // Return would answer two notices.
    if (harness::runCommand({"xset", "r", "off"}).exitCode != 0) {
        error_ = "xset cannot switch the key repeat off";
        return;
    }
    watch_ = std::make_unique<harness::ScreenWatch>();
    if (!watch_->connected() || !watch_->hasDamage()) {
        error_ = "cannot watch the X server";
        return;
    }
    if (manager == Manager::Bare) return;
    if (!harness::haveProgram("openbox")) {
        error_ = "openbox is not installed";
        return;
    }
    // Its settings and logs stay in the test's folder.
    ChildOptions options;
    options.environment = {{"XDG_CONFIG_HOME", dir_.path()}, {"XDG_CACHE_HOME", dir_.path()}};
    manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                              options);
    if (manager_->started() && manager == Manager::OpenboxStarting) return;
    // The manager announces itself on the root window with a window of its own, and
    // takes windows into its care once it has loaded its settings: a window of ours that
    // it maps shows that it does.
    if (!manager_->started() || !watch_->waitUntil([this] { return managerRunning(); }, 15s)) {
        error_ = "openbox did not start";
    } else if (!managerMapsWindows(15s)) {
        error_ = "openbox maps no window";
    }
}

// A window mapped while the manager is still starting may never be mapped at all (the
// request is lost in its start), so while none is mapped another probe window is asked
// for now and then; the earlier ones stay, for a busy manager that maps them late.
bool DesktopSession::managerMapsWindows(std::chrono::milliseconds limit) {
    Connection x;
    if (!x.display) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<Window> probes;
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < end) {
        const Window probe =
            XCreateSimpleWindow(x.display, DefaultRootWindow(x.display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(x.display, probe, StructureNotifyMask);
        XMapWindow(x.display, probe);
        XSync(x.display, False);
        probes.push_back(probe);
        const auto nextProbe = std::min(end, std::chrono::steady_clock::now() + 200ms);
        for (;;) {
            while (!mapped && XPending(x.display) > 0) {
                XEvent event;
                XNextEvent(x.display, &event);
                mapped = event.type == MapNotify &&
                         std::find(probes.begin(), probes.end(), event.xmap.window) != probes.end();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                nextProbe - std::chrono::steady_clock::now());
            if (mapped || left.count() <= 0) break;
            pollfd entry{ConnectionNumber(x.display), POLLIN, 0};
            poll(&entry, 1, static_cast<int>(left.count()));
        }
    }
    for (const Window probe : probes)
        XDestroyWindow(x.display, probe);
    XSync(x.display, False);
    return mapped;
}

DesktopSession::~DesktopSession() {
    watch_.reset();
    manager_.reset();
    server_.reset();
}

bool DesktopSession::managerRunning() {
    Connection x;
    if (!x.display) return false;
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool set =
        XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        items == 1;
    if (data) XFree(data);
    return set;
}

unsigned long DesktopSession::root() {
    Connection x;
    return x.display ? DefaultRootWindow(x.display) : 0;
}

// A client that a manager maps inside its frame tells the root nothing: the wait hears
// the frames' own windows too, and looks again at each change. (A window that goes
// meanwhile raises an X error, which the watch's handler, set for the whole process,
// lets pass.)
unsigned long DesktopSession::waitForGameWindow(std::chrono::milliseconds limit) {
    Connection x;
    if (!x.display) return 0;
    const Window rootWindow = DefaultRootWindow(x.display);
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        hearChildren(x.display, rootWindow, 2);
        XSync(x.display, False);
        if (const Window found = findClient(x.display, rootWindow, kProgramName, 2)) return found;
        while (XPending(x.display) > 0) {
            XEvent event;
            XNextEvent(x.display, &event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        // A window the manager makes and maps between two looks may tell nothing to
        // the windows heard so far, so the tree is looked at again now and then too.
        pollfd entry{ConnectionNumber(x.display), POLLIN, 0};
        poll(&entry, 1, static_cast<int>(std::min<int64_t>(left.count(), 50)));
    }
}

ScreenImage DesktopSession::screen() {
    Connection x;
    ScreenImage image;
    if (!x.display) return image;
    const auto [width, height] = watch_->screenSize();
    const Window root = DefaultRootWindow(x.display);
    image.pixels = watch_->capture(root, {0, 0, width, height});
    if (!image.pixels.empty()) {
        image.width = width;
        image.height = height;
    }
    return image;
}

// The caption bar is the widest run of its colour; the box's frame lies 3 pixels
// round it, and the box's face runs down from under the bar to the frame's bottom.
BoxOnScreen DesktopSession::findBox(uint32_t captionColour, uint32_t faceColour) {
    const ScreenImage image = screen();
    BoxOnScreen box;
    int bestRun = 0, barX = 0, barY = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width;) {
            int run = 0;
            while (x + run < image.width && image.at(x + run, y) == captionColour)
                ++run;
            if (run > bestRun) {
                bestRun = run;
                barX = x;
                barY = y;
            }
            x += run ? run : 1;
        }
    }
    if (bestRun < 50) return box;
    while (barY > 0 && image.at(barX, barY - 1) == captionColour)
        --barY;
    int barBottom = barY;
    while (barBottom + 1 < image.height && image.at(barX, barBottom + 1) == captionColour)
        ++barBottom;
    // Below the bar, one row of face, then the face down to the frame's inner bevel.
    int faceBottom = barBottom + 1;
    while (faceBottom + 1 < image.height && image.at(barX + 2, faceBottom + 1) == faceColour)
        ++faceBottom;
    box.found = true;
    box.x = barX - 3;
    box.y = barY - 3;
    box.w = bestRun + 6;
    box.h = faceBottom + 3 - box.y;
    return box;
}

void DesktopSession::askManagerToClose(unsigned long window) {
    Connection x;
    if (!x.display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or task bar
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x.display, False);
}

unsigned long DesktopSession::focusedWindow() {
    Connection x;
    if (!x.display) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.display, &focus, &revert);
    return focus > PointerRoot ? focus : 0;
}

bool DesktopSession::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return harness::runCommand(command).exitCode == 0;
}

} // namespace harness
