// The display modes of the primary monitor on X11, read and changed through XRandR.
#pragma once

#include "backend/Backend.h"

#include <memory>
#include <optional>
#include <vector>

struct _XDisplay;

namespace backend {

class XrandrModes {
  public:
    // Connects to the X server named by DISPLAY; null when there is none or it lacks
    // XRandR 1.3.
    static std::unique_ptr<XrandrModes> connect();
    ~XrandrModes();
    XrandrModes(const XrandrModes&) = delete;
    XrandrModes& operator=(const XrandrModes&) = delete;

    // The primary output's modes, in the order the server lists them.
    std::vector<DisplayMode> modes();
    std::optional<DisplayMode> current();
    // Sets the primary output to a mode of exactly this size, resizing the screen to
    // hold it; the monitor's new area is stored in `monitor`. False changes nothing.
    bool change(int width, int height, Rect& monitor);
    // True when the server only emulates mode changes (Xwayland): a change is made for
    // one client's windows, which the compositor then scales to the monitor.
    bool emulatesModes();

  private:
    explicit XrandrModes(_XDisplay* display);
    void refreshScreenSize();

    _XDisplay* display_;
    int bitsPerPixel_ = 32;
};

} // namespace backend
