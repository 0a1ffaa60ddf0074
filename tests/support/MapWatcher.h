// Waits, bounded and without polling, for a top-level window to be mapped on the X server.
#pragma once

#include <chrono>
#include <string>

struct _XDisplay;

namespace harness {

struct MappedWindow {
    unsigned long id = 0;     // 0: none was mapped in time
    std::string instanceName; // WM_CLASS, first part
    std::string className;    // WM_CLASS, second part
};

class MapWatcher {
  public:
    // Connects to the server DISPLAY names and listens for windows mapped from now on.
    MapWatcher();
    ~MapWatcher();
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The next top-level window mapped, with its class hint, or id 0 at the time limit.
    MappedWindow nextMapped(std::chrono::milliseconds limit);

  private:
    _XDisplay* display_ = nullptr;
};

} // namespace harness
