// The input of a play: the pointer sweeping over the court and a "y" now and then, as
// one xdotool chain, so that every session gets the same moves at the same pace.
#pragma once

#include "base/Rect.h"

#include <string>
#include <vector>

namespace play {

// The height the pointer moves at over the court (on the screen, as the layout places
// it: harness::courtLayout()): three quarters down, above the paddle, which would take
// the move itself.
inline int sweepHeight(const base::Rect& court) {
    return court.y + court.h * 3 / 4;
}

// xdotool's arguments for a play of this many seconds (with time to spare): a triangle
// sweep over the court every 50 ms, with "y" typed every tenth step, which answers
// "Yes" when the game-over question is up and means nothing to the game otherwise.
std::vector<std::string> playInputChain(int seconds, const base::Rect& court);

} // namespace play
