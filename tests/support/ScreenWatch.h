// Watches the X server from outside the game: waits for its window by the server's
// structure events and for its drawing by damage events, reads pixels, moves the
// pointer. No wait polls: each one sleeps in poll() until the server reports a change.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace harness {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

class ScreenWatch {
  public:
    // Connects to the server DISPLAY names.
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool connected() const { return display_ != nullptr; }
    bool hasDamage() const { return damageEvent_ >= 0; }

    // The mapped top-level window whose WM_CLASS class is this; 0 at the limit.
    unsigned long waitForWindow(const std::string& className, std::chrono::milliseconds limit);
    // True when no top-level window of the class is mapped any more.
    bool windowGone(const std::string& className);
    // Follows what is drawn into the window from now on.
    void watchDrawing(unsigned long window);
    // True once `done` holds, checked now and after every change the server reports.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    // The pixels of part of the window, 0xRRGGBB row by row; empty when it cannot be read.
    std::vector<uint32_t> capture(unsigned long window, const Area& area);
    std::pair<int, int> screenSize();
    void movePointer(int x, int y);
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
    void requestClose(unsigned long window);

  private:
    unsigned long findWindow(const std::string& className);
    void drain();

    _XDisplay* display_ = nullptr;
    int damageEvent_ = -1;
    unsigned long damage_ = 0;
};

// Waits until the part of the window shows something else than `before` (by default,
// what it shows now).
bool waitForChange(ScreenWatch& watch, unsigned long window, const Area& area,
                   const std::vector<uint32_t>& before, std::chrono::milliseconds limit);
bool waitForChange(ScreenWatch& watch, unsigned long window, const Area& area,
                   std::chrono::milliseconds limit);

} // namespace harness
