// The pace of the game: the platform's timer delivers at most once per 15.625 ms (64 Hz),
// whatever shorter interval is asked for. The component layer's timers, the SDL backend's
// wait and the measurements of play all count in it.
#pragma once

#include <cstdint>

namespace base {

inline constexpr int64_t kTimerResolutionUs = 15625;
inline constexpr int kTimerTicksPerSecond = 1000000 / kTimerResolutionUs;
static_assert(kTimerTicksPerSecond * kTimerResolutionUs == 1000000,
              "a whole number of ticks a second");

} // namespace base
