// Waits for a state of the X server by its events, not by looking again and again.
#pragma once

#include <chrono>
#include <functional>

struct _XDisplay;

namespace harness {

// Wakes on every change of the screen's size and of the top-level windows (mapped,
// moved, resized, gone), and checks the awaited state then.
class ServerWatch {
  public:
    // Connects to the server DISPLAY names.
    ServerWatch();
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    bool connected() const { return display_ != nullptr; }

    // True once `done` holds; false when it still does not at the time limit.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  private:
    _XDisplay* display_;
};

} // namespace harness
