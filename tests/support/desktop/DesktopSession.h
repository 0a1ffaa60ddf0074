// A private X desktop for one test: Xvfb at 1024 x 768 with 800 x 600 as a second mode,
// bare or with a window manager (openbox) running on it, and a look at it from
// outside: the screen's pixels, the game's window wherever the manager put it.
#pragma once

#include "base/Rect.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/TempDir.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

// OpenboxStarting starts the manager and goes on at once, as a session's autostart
// starts programs beside it; the others wait until the manager runs.
enum class Manager { Bare, Openbox, OpenboxStarting };

struct Desktop {
    const char* name;
    Manager manager;
};

inline void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

// The screen's pixels, 0xRRGGBB row by row.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Where a box stands on the screen, found by its caption bar and frame.
struct BoxOnScreen : base::Rect {
    bool found = false;
};

class DesktopSession {
  public:
    // Starts the server and the manager; ready() tells whether both run. Without
    // `offer800x600` the server keeps its one mode, and a switch to 800 x 600 is refused.
    explicit DesktopSession(Manager manager, bool offer800x600 = true);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const std::string& error() const { return error_; }
    bool ready() const { return error_.empty(); }
    harness::ScreenWatch& watch() { return *watch_; }
    const std::string& folder() const { return dir_.path(); }

    unsigned long root();
    // The game's own window (under a manager, inside the manager's frame); 0 at the limit.
    unsigned long waitForGameWindow(std::chrono::milliseconds limit);
    ScreenImage screen();
    // The box whose caption bar has this colour, the largest such bar on the screen.
    BoxOnScreen findBox(uint32_t captionColour, uint32_t faceColour);
    // Asks the manager to close the window, as a task bar's Close does
    // (_NET_CLOSE_WINDOW to the root window).
    void askManagerToClose(unsigned long window);
    // The window that has the keyboard (X's input focus); 0 when none does.
    unsigned long focusedWindow();
    // Runs xdotool with these arguments; false when it fails.
    bool xdotool(const std::vector<std::string>& args);

  private:
    bool managerRunning();
    bool managerMapsWindows(std::chrono::milliseconds limit);

    harness::TempDir dir_;
    std::unique_ptr<harness::XvfbServer> server_;
    std::unique_ptr<harness::ScreenWatch> watch_;
    std::unique_ptr<ChildProcess> manager_; // the window manager, when one runs
    std::string error_;
};

} // namespace harness
