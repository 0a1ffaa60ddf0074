// Looks at the X server from outside the backend: windows, their area, their pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace harness {

struct WindowArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};

class XProbe {
  public:
    // Connects to the server DISPLAY names.
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The screen's current size, asked of the server (not a cached value).
    std::pair<int, int> screenSize();
    // The top-level window whose WM_CLASS class name is this, or 0.
    unsigned long findWindowByClass(const std::string& className);
    std::string windowTitle(unsigned long window);
    // _NET_WM_ICON: width, height, then 0xAARRGGBB pixels row by row.
    std::vector<uint32_t> iconProperty(unsigned long window);
    std::optional<WindowArea> area(unsigned long window);
    // The colour of one pixel of the window as 0xRRGGBB.
    std::optional<uint32_t> pixel(unsigned long window, int x, int y);
    // Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
    bool sendDeleteRequest(unsigned long window);

  private:
    _XDisplay* display_ = nullptr;
};

} // namespace harness
