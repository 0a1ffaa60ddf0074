// The input of a play: the pointer sweeping over the court and a "y" now and then, as
// one xdotool chain, so that every session gets the same moves at the same pace.
#pragma once

#include <string>
#include <vector>

namespace play {

// The court, as the window layout places it (a maximized window at 0,0).
inline constexpr int kCourtX = 2, kCourtY = 91, kCourtWidth = 591, kCourtHeight = 433;
// The height the pointer moves at: three quarters down the court, above the paddle,
// which would take the move itself.
inline constexpr int kSweepY = kCourtY + kCourtHeight * 3 / 4;

// xdotool's arguments for a play of this many seconds (with time to spare): a triangle
// sweep over the court every 50 ms, with "y" typed every tenth step, which answers
// "Yes" when the game-over question is up and means nothing to the game otherwise.
std::vector<std::string> playInputChain(int seconds);

} // namespace play
