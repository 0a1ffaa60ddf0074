// A timer as the message loop serves it, and the period it delivers at. The loop and
// the timer component both stand on this; neither needs the other's header for it.
#pragma once

#include "base/TimerPeriod.h"

#include <algorithm>
#include <cstdint>

namespace vcl {

// The period below which no timer delivers, the layer's name for it.
using base::kTimerResolutionUs;

// How often a timer asked for every `intervalMs` delivers: never more often than the
// resolution allows.
constexpr int64_t TimerPeriodUs(int intervalMs) {
    return std::max(kTimerResolutionUs, int64_t{intervalMs} * 1000);
}

// A timer as the loop serves it (TTimer is one): when it is due next, that a tick was
// delivered at `now`, and the tick itself.
class LoopTimer {
  public:
    virtual int64_t Due() const = 0;
    virtual void Delivered(int64_t now) = 0;
    virtual void Fire() = 0;

  protected:
    ~LoopTimer() = default;
};

} // namespace vcl
