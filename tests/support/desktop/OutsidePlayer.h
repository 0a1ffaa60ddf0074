// Plays the real game from outside its process, as a player would: it watches the ball
// on the court and puts the paddle where the ball will come down, not where it is now.
// The ball flies in straight lines between the walls, so two looks at it tell where it
// meets the paddle's row, bounces off the sides included; the paddle is sent there
// while the ball is still on its way. A look that comes late on a busy machine then
// costs nothing: the paddle is already in its place when the ball arrives. Good enough
// to reach the prize at 20 points.
#pragma once

#include "support/desktop/ScreenWatch.h"
#include "support/headless/CourtPlace.h"

#include <optional>

namespace harness {

class OutsidePlayer {
  public:
    // Reads where the layout places the court before the game is played.
    OutsidePlayer(ScreenWatch& watch, unsigned long window)
        : watch_(watch), window_(window), layout_(courtLayout()) {}

    // Looks at the court once and moves the pointer; false when no ball is on it.
    bool follow();

  private:
    // The middle of the ball's picture, in the court's coordinates.
    struct Place {
        double x = 0, y = 0;
    };
    std::optional<Place> findBall();
    // Takes in the ball's move since the last look: its direction, and how far it goes
    // across for each pixel down, when nothing can have turned it in between.
    bool learnMove(const Place& from, const Place& to);
    // Where the middle of the ball will be across when it reaches the paddle's row.
    double comingDownAt(const Place& ball) const;

    ScreenWatch& watch_;
    unsigned long window_;
    const CourtLayout& layout_;
    std::optional<Place> last_;
    // The ball's last known direction and its steps' ratio; the game starts it down and
    // to the right, a step each way.
    int across_ = 1, down_ = 1;
    double acrossPerDown_ = 1;
    int aimX_ = -1;               // where the pointer goes across, once aimed
    int sentX_ = -1, sentY_ = -1; // where it was last put
};

} // namespace harness
