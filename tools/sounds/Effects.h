// The three sound effects as levels in -1..1 at 44,100 samples a second.
#pragma once

#include <vector>

namespace assets {

// The bounce: a 3.4 kHz tick at half scale in two pulses with a dip between, 1673 samples.
std::vector<double> bounceEffect();
// The return: a square-like 975 Hz beep, clipped at first, then softer, 3261 samples.
std::vector<double> returnEffect();
// The miss: a low rough buzz at 390 Hz turning into a mixture near 850 and 1350 Hz, 6286 samples.
std::vector<double> missEffect();

} // namespace assets
