// The whole scene as the camera sees it: the hall, the players and the polished floor.
#pragma once

#include "common/Random.h"
#include "court/Players.h"
#include "court/Room.h"

namespace assets {

class Court {
  public:
    explicit Court(Players players) : players_(std::move(players)) {}

    // The light coming back along the ray, in linear units where 1 is a well-lit white wall.
    // bounces is how many mirror reflections off the floor may still follow.
    Color radiance(const Ray& ray, int bounces, Random& random) const;

  private:
    Room room_;
    Players players_;
};

} // namespace assets
