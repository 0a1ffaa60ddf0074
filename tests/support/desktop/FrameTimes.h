// Notes when each frame of a window is drawn, on an X connection and a thread of its own
// that does nothing else: a test whose own looks at the screen take round trips to the
// server (reading pixels, /proc) would otherwise count its own delay on a busy machine
// as frames the game did not draw.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

struct _XDisplay;

namespace harness {

class FrameTimes {
  public:
    using Clock = std::chrono::steady_clock;

    // Follows the drawing into the window of the server DISPLAY names, from now on.
    explicit FrameTimes(unsigned long window);
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    bool watching() const { return thread_.joinable(); }
    // The longest time from `from` to `to` with no frame drawn, both ends counting as
    // the edges of the time looked at.
    Clock::duration longestGap(Clock::time_point from, Clock::time_point to) const;

  private:
    void run();

    _XDisplay* display_ = nullptr;
    int damageEvent_ = -1;
    unsigned long damage_ = 0;
    int stop_[2] = {-1, -1}; // a pipe: written to end the thread
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> frames_;
    std::thread thread_;
};

} // namespace harness
