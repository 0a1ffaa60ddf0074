// What the floors draw, for them and for their test: `floor tick64` a light court, a ball
// that moves above the paddle's line and a paddle centred under the pointer near the bottom;
// `floor idle` one colour.
#pragma once

#include "base/TimerPeriod.h"

#include <cstdint>

namespace floors {

constexpr int kTicksPerSecond = base::kTimerTicksPerSecond;
constexpr int kBallSize = 16, kBallStep = 3;
constexpr int kPaddleWidth = 131, kPaddleHeight = 16;
constexpr int kPaddleFromBottom = 60; // the paddle's top, from the window's bottom edge

constexpr uint32_t kCourtColour = 0xF0F0F0, kBallColour = 0xC02020, kPaddleColour = 0x202080;
// What `floor idle` paints its window with.
constexpr uint32_t kIdleColour = 0x306090;

} // namespace floors
