// Watches the X server from outside the program under test, on a connection of the
// test's own: waits for windows by the server's structure events, for drawing by damage
// events and for the screen's size by RandR events; reads windows, their properties and
// pixels; moves the pointer; asks a window to close. No wait polls: each one sleeps in
// poll() until the server reports a change.
#pragma once

#include "base/Rect.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace harness {

// A window's place on the screen, and whether it shows.
struct WindowArea : base::Rect {
    bool viewable = false;
};

struct MappedWindow {
    unsigned long id = 0;     // 0: none was mapped in time
    std::string instanceName; // WM_CLASS, first part
    std::string className;    // WM_CLASS, second part
};

// What an X error does in the test program once the watch is made. Ignored (Xlib's
// handler for the whole program, so every connection of the test's own is quiet) when
// the program under test runs in a process of its own; left to Xlib's handler, which
// ends the test, when the program's own connection (the SDL backend's) is in the test.
enum class XErrors { Ignored, EndTheTest };

class ScreenWatch {
  public:
    // Connects to the server DISPLAY names and listens from now on for the top-level
    // windows (mapped, moved, resized, gone) and the screen's size.
    explicit ScreenWatch(XErrors errors = XErrors::Ignored);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool connected() const { return display_ != nullptr; }
    bool hasDamage() const { return damageEvent_ >= 0; }

    // True once `done` holds, checked now and after every change the server reports;
    // false when it still does not at the time limit.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // The mapped top-level window whose WM_CLASS class is this; 0 at the limit.
    unsigned long waitForWindow(const std::string& className, std::chrono::milliseconds limit);
    // True when no top-level window of the class is mapped any more.
    bool windowGone(const std::string& className);
    // The next top-level window mapped since the last look, with its class hint, or id 0
    // at the time limit (no window manager runs, so they are the root's children).
    MappedWindow nextMapped(std::chrono::milliseconds limit);
    // Follows what is drawn into the window from now on.
    void watchDrawing(unsigned long window);
    // Stops following it (the server then keeps no account of the drawing for us).
    void stopWatchingDrawing();

    // The root window: the whole screen.
    unsigned long root() const;
    // The screen's current size, asked of the server (not a cached value).
    std::pair<int, int> screenSize();
    // The top-level window whose WM_CLASS class name is this, mapped or not, or 0.
    unsigned long findWindowByClass(const std::string& className);
    std::string windowTitle(unsigned long window);
    // _NET_WM_ICON: width, height, then 0xAARRGGBB pixels row by row.
    std::vector<uint32_t> iconProperty(unsigned long window);
    std::optional<WindowArea> area(unsigned long window);
    // The colour of one pixel of the window as 0xRRGGBB.
    std::optional<uint32_t> pixel(unsigned long window, int x, int y);
    // The pixels of part of the window, 0xRRGGBB row by row; empty when it cannot be read.
    std::vector<uint32_t> capture(unsigned long window, const base::Rect& area);

    void movePointer(int x, int y);
    // Waits until the server has handled what was sent on this connection.
    void sync();
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
    bool requestClose(unsigned long window);

  private:
    unsigned long findMappedWindow(const std::string& className);
    // Handles one event: a damage report is taken off, so that the next drawing reports.
    void handle(const void* event);
    void drain();

    _XDisplay* display_ = nullptr;
    int damageEvent_ = -1;
    unsigned long damage_ = 0;
};

// How many of the pixels (0xRRGGBB) are dark: a label shows text when it has dark pixels
// (its glyphs) among its light background.
int darkPixels(const std::vector<uint32_t>& pixels);

// Waits until the part of the window shows something else than `before` (by default,
// what it shows now).
bool waitForChange(ScreenWatch& watch, unsigned long window, const base::Rect& area,
                   const std::vector<uint32_t>& before, std::chrono::milliseconds limit);
bool waitForChange(ScreenWatch& watch, unsigned long window, const base::Rect& area,
                   std::chrono::milliseconds limit);

} // namespace harness
