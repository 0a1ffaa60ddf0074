// Plays the real game from outside its process, as a player would: on every frame it
// finds the ball on the court and puts the pointer where the paddle's middle comes
// under the ball. Good enough to reach the prize at 20 points.
#pragma once

#include "support/desktop/ScreenWatch.h"
#include "support/headless/CourtPlace.h"

namespace harness {

class OutsidePlayer {
  public:
    // Reads where the layout places the court before the game is played.
    OutsidePlayer(ScreenWatch& watch, unsigned long window)
        : watch_(watch), window_(window), layout_(courtLayout()) {}

    // Looks at the court once and moves the pointer; false when no ball is on it.
    bool follow();

  private:
    ScreenWatch& watch_;
    unsigned long window_;
    const CourtLayout& layout_;
};

} // namespace harness
