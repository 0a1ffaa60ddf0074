// What differs between the display systems SDL draws on (X11, Wayland): chosen once,
// when SDL's video starts on a driver, and asked by the backend for everything that is
// not SDL's alone. The base class does it SDL's own way, for any other driver (SDL's
// dummy or offscreen driver, in tests and tools).
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace backend {

class Presenter;

// A wait of the driver's own on the display's connection, in place of SDL's.
class ConnectionWait {
  public:
    virtual ~ConnectionWait() = default;
    // Events read already into the library's queue, which a wait on the connection would
    // not see.
    virtual bool hasQueuedEvents() const = 0;
    // Whether anything is there to read, queued or in the connection; does not wait.
    virtual bool inputWaiting() const = 0;
    enum class Woke { Deadline, Input, Wake, Interrupted };
    // Sends what is held for the connection, then waits until the deadline (none: for
    // ever) for the display (unless `watchConnection` is false) or the wake descriptor.
    virtual Woke wait(std::optional<int64_t> timeoutUs, bool watchConnection) = 0;
};

class DisplayDriver {
  public:
    explicit DisplayDriver(std::string name) : name_(std::move(name)) {}
    virtual ~DisplayDriver() = default;
    DisplayDriver(const DisplayDriver&) = delete;
    DisplayDriver& operator=(const DisplayDriver&) = delete;

    // SDL's name of the driver.
    const std::string& name() const { return name_; }

    // For the message of a start that failed: the display the driver was to start on
    // (display ":0"), and what stands in the way of it there.
    virtual std::string displayShown() const { return "this machine"; }
    virtual std::string problem() const { return "this machine"; }

    // Before SDL's video starts on this driver, and before it starts again.
    virtual void beforeVideoStart();
    // Why SDL's driver would not start on this display, where SDL cannot say so itself;
    // empty when nothing is known to stand in the way.
    virtual std::string cannotStart() { return {}; }

    // Done to a new window before it is shown: its window class (instance and class
    // name), and marking it full screen from the start; false when the driver cannot
    // mark it, and SDL's own full screen is asked for.
    virtual void setWindowClass(SDL_Window* /*window*/, const std::string& /*name*/) {}
    virtual bool markFullscreen(SDL_Window* /*window*/) { return false; }
    // What a new window is drawn through first; null: SDL's window surface.
    virtual std::unique_ptr<Presenter> presenter(SDL_Window* window);
    // What it is drawn through when SDL has no window surface for it; null with why.
    virtual std::unique_ptr<Presenter> presenterWithoutSurface(SDL_Window* window,
                                                               std::string& error);
    // Makes the window visible before SDL's show; false leaves SDL's show out (the
    // window shows later by itself).
    virtual bool show(SDL_Window* /*window*/) { return true; }
    virtual void destroyWindow(SDL_Window* window);

    // A wait on the window's connection; null: SDL's own wait.
    virtual std::unique_ptr<ConnectionWait> waitFor(SDL_Window* window, int wakeFd);
    // Whether the right Alt key is the layout's third-level key (AltGr); nullopt when
    // the driver cannot tell.
    virtual std::optional<bool> rightAltIsAltGr(SDL_Window* /*window*/) { return std::nullopt; }

    // True where the desktop keeps the monitor's mode for itself (Wayland, Xwayland): a
    // mode is then shown by stretching the game's picture over its full-screen window,
    // which stays the desktop's, with its keyboard focus and its close.
    virtual bool scalesModes() { return false; }
    virtual std::vector<DisplayMode> displayModes() { return {}; }
    virtual std::optional<DisplayMode> currentDisplayMode(SDL_Window* /*window*/) {
        return std::nullopt;
    }
    // Changes the monitor's mode for the window; `screenChanged` is set when SDL must
    // read the monitors afresh before the next window. False changes nothing.
    virtual bool changeDisplayMode(SDL_Window* /*window*/, int /*width*/, int /*height*/,
                                   bool& /*screenChanged*/) {
        return false;
    }

  private:
    std::string name_;
};

// The driver for SDL's video driver of this name: the one place that tells them apart.
std::unique_ptr<DisplayDriver> makeDisplayDriver(const std::string& name);

} // namespace backend
