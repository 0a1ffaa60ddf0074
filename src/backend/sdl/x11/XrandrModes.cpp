// Lists and changes the primary monitor's mode through XRandR, on a connection of our own.
#include "backend/sdl/x11/XrandrModes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace backend {

namespace {

// Reads and sets monitor modes over a private X connection. Each query takes a fresh snapshot with
// findPrimary, whose pointers own the XRandR replies, and looks mode ids up in that snapshot's
// table. A change picks a mode, works out the screen size needed, and then reconfigures the server
// under a grab, counting X errors to decide whether to restore the old setup. Screen size events
// are drained before and after it, because the size arithmetic relies on Xlib's cached values.
struct FreeResources {
    void operator()(XRRScreenResources* p) const { XRRFreeScreenResources(p); }
};
struct FreeOutput {
    void operator()(XRROutputInfo* p) const { XRRFreeOutputInfo(p); }
};
struct FreeCrtc {
    void operator()(XRRCrtcInfo* p) const { XRRFreeCrtcInfo(p); }
};
using Resources = std::unique_ptr<XRRScreenResources, FreeResources>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeOutput>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeCrtc>;

// The monitor the modes belong to: the primary output, or else the first one that
// is connected and lit.
struct Primary {
    Resources resources;
    RROutput output = 0;
    OutputInfo outputInfo;
    CrtcInfo crtcInfo;
};

// Takes the snapshot the other methods work on. Pointers to its resources stay good when the
// result is moved, as only the owning pointers move. Empty when no output is both connected and
// driven by a CRTC.
std::optional<Primary> findPrimary(Display* display) {
    const Window root = DefaultRootWindow(display);
    Primary primary;
    primary.resources.reset(XRRGetScreenResourcesCurrent(display, root));
    XRRScreenResources* res = primary.resources.get();
    if (res == nullptr) return std::nullopt;

    auto usable = [&](RROutput output) {
        OutputInfo info(XRRGetOutputInfo(display, res, output));
        if (!info || info->connection != RR_Connected || info->crtc == 0) return false;
        primary.output = output;
        primary.outputInfo = std::move(info);
        return true;
    };
    // Zero when no output is marked primary; a primary that is unplugged or dark falls through to
    // the scan as well.
    const RROutput preferred = XRRGetOutputPrimary(display, root);
    bool found = preferred != 0 && usable(preferred);
    for (int i = 0; !found && i < res->noutput; ++i)
        found = usable(res->outputs[i]);
    if (!found) return std::nullopt;

    primary.crtcInfo.reset(XRRGetCrtcInfo(display, res, primary.outputInfo->crtc));
    if (!primary.crtcInfo) return std::nullopt;
    return primary;
}

// The result points into res and lives only as long as it. Null for an id the table lacks, such as
// the 0 of a CRTC that is off.
const XRRModeInfo* modeInfo(const XRRScreenResources* res, RRMode id) {
    for (int i = 0; i < res->nmode; ++i) {
        if (res->modes[i].id == id) return &res->modes[i];
    }
    return nullptr;
}

// Pixel clock divided by the pixels of one full scan, blanking included: 148500000 / (2200 * 1125)
// = 60 Hz. An interlaced field scans half the lines, so 74250000 / (2200 * 562.5) is 60 as well.
// Zero totals give 0 instead of a division by zero.
double refreshRate(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.hTotal == 0 || lines == 0) return 0;
    return static_cast<double>(mode.dotClock) / (mode.hTotal * lines);
}

// Width and height are the mode's own, before any rotation. The rate is rounded to whole hertz, so
// 59.94 becomes 60.
DisplayMode describe(const XRRModeInfo& mode, int bitsPerPixel) {
    return DisplayMode{static_cast<int>(mode.width), static_cast<int>(mode.height), bitsPerPixel,
                       static_cast<int>(std::lround(refreshRate(mode))), 0};
}

bool rotatedSideways(Rotation rotation) {
    return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

// X errors of our own requests are collected here instead of ending the program.
int xErrorCount = 0;
int countXError(Display*, XErrorEvent*) {
    ++xErrorCount;
    return 0;
}

} // namespace

std::unique_ptr<XrandrModes> XrandrModes::connect() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // Version 1.3 brought the primary output and the resources query that does not probe the
    // hardware again; findPrimary uses both.
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        XCloseDisplay(display);
        return nullptr;
    }
    // Screen size notifications keep the connection's idea of the screen's pixel and
    // millimetre size up to date (see refreshScreenSize).
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    // From here the object owns the connection and its destructor closes it; the failures above
    // close it themselves.
    return std::unique_ptr<XrandrModes>(new XrandrModes(display));
}

XrandrModes::XrandrModes(Display* display) : display_(display) {
    // Bits per pixel of the screen's depth, as the pixels are stored (24-bit colour
    // usually takes 32 bits).
    const int depth = DefaultDepth(display, DefaultScreen(display));
    // Stands when the server lists no pixmap format for this depth.
    bitsPerPixel_ = depth;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i) {
            if (formats[i].depth == depth) bitsPerPixel_ = formats[i].bits_per_pixel;
        }
        XFree(formats);
    }
}

XrandrModes::~XrandrModes() {
    XCloseDisplay(display_);
}

std::vector<DisplayMode> XrandrModes::modes() {
    std::vector<DisplayMode> list;
    auto primary = findPrimary(display_);
    if (!primary) return list;
    for (int i = 0; i < primary->outputInfo->nmode; ++i) {
        if (const XRRModeInfo* mode =
                modeInfo(primary->resources.get(), primary->outputInfo->modes[i])) {
            list.push_back(describe(*mode, bitsPerPixel_));
        }
    }
    return list;
}

std::optional<DisplayMode> XrandrModes::current() {
    auto primary = findPrimary(display_);
    if (!primary) return std::nullopt;
    const XRRModeInfo* mode = modeInfo(primary->resources.get(), primary->crtcInfo->mode);
    if (mode == nullptr) return std::nullopt;
    return describe(*mode, bitsPerPixel_);
}

// XSync brings the pending notifications into the queue, and XRRUpdateConfiguration writes their
// sizes into the Display, where DisplayWidth and its kin read them. Other events are dropped,
// which harms nobody as the connection is private.
void XrandrModes::refreshScreenSize() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XRRUpdateConfiguration(&event);
    }
}

bool XrandrModes::change(int width, int height, Rect& monitor) {
    refreshScreenSize();
    auto primary = findPrimary(display_);
    if (!primary) return false;
    XRRScreenResources* res = primary->resources.get();
    XRRCrtcInfo* crtc = primary->crtcInfo.get();
    const XRRModeInfo* now = modeInfo(res, crtc->mode);

    // Of the modes of exactly this size, the one nearest the refresh rate in use.
    const XRRModeInfo* chosen = nullptr;
    for (int i = 0; i < primary->outputInfo->nmode; ++i) {
        const XRRModeInfo* mode = modeInfo(res, primary->outputInfo->modes[i]);
        if (mode == nullptr || static_cast<int>(mode->width) != width ||
            static_cast<int>(mode->height) != height) {
            continue;
        }
        // With no known current mode the target is 0, so the slowest mode of this size wins. On a
        // tie the one listed first stays.
        const double want = now ? refreshRate(*now) : 0;
        if (chosen == nullptr ||
            std::abs(refreshRate(*mode) - want) < std::abs(refreshRate(*chosen) - want)) {
            chosen = mode;
        }
    }
    if (chosen == nullptr) return false;

    const bool sideways = rotatedSideways(crtc->rotation);
    // Modes are sized before rotation: a 1920x1080 mode turned by 90 degrees covers 1080x1920 of
    // the screen. The corner stays where it was.
    monitor = Rect{crtc->x, crtc->y, sideways ? height : width, sideways ? width : height};
    if (chosen->id == crtc->mode) return true;

    // The screen must hold every lit monitor, this one with its new size.
    int screenWidth = monitor.right(), screenHeight = monitor.bottom();
    // This CRTC is skipped because the snapshot still has its old size. Example: going from
    // 1920x1080 to 1280x720 at 0,0 beside a 1280x1024 monitor at 1920,0 needs max(1280, 3200) by
    // max(720, 1024), so 3200x1024.
    for (int i = 0; i < res->ncrtc; ++i) {
        if (res->crtcs[i] == primary->outputInfo->crtc) continue;
        CrtcInfo other(XRRGetCrtcInfo(display_, res, res->crtcs[i]));
        if (!other || other->mode == 0) continue;
        screenWidth = std::max(screenWidth, other->x + static_cast<int>(other->width));
        screenHeight = std::max(screenHeight, other->y + static_cast<int>(other->height));
    }
    const Window root = DefaultRootWindow(display_);
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    // Checked before anything is sent, so a screen the server cannot hold is turned down with the
    // monitor untouched.
    if (!XRRGetScreenSizeRange(display_, root, &minWidth, &minHeight, &maxWidth, &maxHeight) ||
        screenWidth < minWidth || screenHeight < minHeight || screenWidth > maxWidth ||
        screenHeight > maxHeight) {
        return false;
    }

    const int screen = DefaultScreen(display_);
    const int oldWidth = DisplayWidth(display_, screen),
              oldHeight = DisplayHeight(display_, screen);
    // Keep the physical size's dots per millimetre.
    const int widthMm = DisplayWidthMM(display_, screen) * screenWidth / std::max(1, oldWidth);
    const int heightMm = DisplayHeightMM(display_, screen) * screenHeight / std::max(1, oldHeight);

    // Errors of earlier requests arrive now, under the old handler, so the count that starts at
    // zero below covers just this change.
    XSync(display_, False);
    xErrorCount = 0;
    auto previousHandler = XSetErrorHandler(countXError);
    // Other clients are held off until the ungrab, so they do not act on the half-done states in
    // between.
    XGrabServer(display_);
    // A monitor that would stick out of the smaller screen is switched off first.
    const bool fitsNewScreen = crtc->x + static_cast<int>(crtc->width) <= screenWidth &&
                               crtc->y + static_cast<int>(crtc->height) <= screenHeight;
    Status status = RRSetConfigSuccess;
    if (!fitsNewScreen) {
        status = XRRSetCrtcConfig(display_, res, primary->outputInfo->crtc, CurrentTime, crtc->x,
                                  crtc->y, 0, crtc->rotation, nullptr, 0);
    }
    if (status == RRSetConfigSuccess && (screenWidth != oldWidth || screenHeight != oldHeight)) {
        XRRSetScreenSize(display_, root, screenWidth, screenHeight, widthMm, heightMm);
    }
    if (status == RRSetConfigSuccess) {
        // Passes the CRTC's whole output list, so outputs that mirror this one stay attached.
        status =
            XRRSetCrtcConfig(display_, res, primary->outputInfo->crtc, CurrentTime, crtc->x,
                             crtc->y, chosen->id, crtc->rotation, crtc->outputs, crtc->noutput);
    }
    // XRRSetScreenSize has no reply; its error is only sure to be counted after this round trip.
    XSync(display_, False);
    const bool done = status == RRSetConfigSuccess && xErrorCount == 0;
    // The Display still caches the old millimetres here, because no notification has been
    // processed since the change began.
    if (!done) {
        // Put back what was there, so that a refused change leaves the screen as it was.
        XRRSetScreenSize(display_, root, oldWidth, oldHeight, DisplayWidthMM(display_, screen),
                         DisplayHeightMM(display_, screen));
        XRRSetCrtcConfig(display_, res, primary->outputInfo->crtc, CurrentTime, crtc->x, crtc->y,
                         crtc->mode, crtc->rotation, crtc->outputs, crtc->noutput);
    }
    XUngrabServer(display_);
    XSync(display_, False);
    XSetErrorHandler(previousHandler);
    refreshScreenSize();
    return done;
}

bool XrandrModes::emulatesModes() {
    auto primary = findPrimary(display_);
    if (!primary) return false;
    // True asks only for an existing atom; if nobody has ever created the name, no output can
    // carry the property.
    const Atom name = XInternAtom(display_, "RANDR Emulation", True);
    if (name == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool read =
        XRRGetOutputProperty(display_, primary->output, name, 0, 1, False, False, AnyPropertyType,
                             &type, &format, &count, &after, &value) == Success;
    // Xlib hands out format 32 items as longs, whatever a long's size, hence the cast. The value
    // is read before XFree releases it.
    const bool on = read && value != nullptr && count == 1 && format == 32 &&
                    *reinterpret_cast<long*>(value) != 0;
    if (value != nullptr) XFree(value);
    return on;
}

} // namespace backend
